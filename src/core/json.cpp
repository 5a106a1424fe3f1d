#include "core/json.hpp"

#include "core/utf8.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <optional>
#include <utility>

namespace zorvik::core {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The library's number for a number too large for a double ("1e400").
constexpr int kNumberOverflowId = 406;

// "line L, column C" of the `position`th byte (columns count bytes, from 1).
std::string place_of(std::string_view text, std::size_t position) {
  const std::string_view before = text.substr(0, position == 0 ? 0 : position - 1);
  const auto line = 1 + std::ranges::count(before, '\n');
  const auto last_newline = before.rfind('\n');
  const std::size_t column =
      before.size() - (last_newline == std::string_view::npos ? 0 : last_newline + 1);
  return fmt::format("line {}, column {}", line, column + 1);
}

// The character the reader stopped at, whose first byte is the `end`th: one UTF-8 character as
// it is, a control character as <U+00XX>, a byte that starts no character as \xNN.
std::string shown_character(std::string_view text, std::size_t end) {
  const auto first = static_cast<unsigned char>(text[end - 1]);
  if (first < 0x20 || first == 0x7F) {
    return fmt::format("<U+{:04X}>", first);
  }
  if (first < 0x80) {
    return std::string(1, static_cast<char>(first));
  }
  // The reader stops at the first byte of a character it did not expect.
  for (std::size_t length = 2; length <= 4 && end - 1 + length <= text.size(); ++length) {
    const std::string_view candidate = text.substr(end - 1, length);
    if (is_valid_utf8(candidate)) {
      return std::string(candidate);
    }
  }
  return fmt::format("\\x{:02X}", first);
}

// The number that ends at `end`.
std::string_view number_before(std::string_view text, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && std::string_view("0123456789+-.eE").contains(text[start - 1])) {
    --start;
  }
  return text.substr(start, end - start);
}

template <typename Fault>
std::string fault_text(std::string_view text, const Fault& fault) {
  if (fault.number_overflow) {
    const std::size_t end = std::min(fault.position, text.size());
    return fmt::format("the number `{}` at {} is too large", number_before(text, end),
                       place_of(text, end));
  }
  // The reader counts the end of the input as one more character read.
  if (fault.position > text.size()) {
    return fmt::format("the text ends before the JSON value is complete, at {}",
                       place_of(text, text.size() + 1));
  }
  const std::string place = place_of(text, fault.position);
  if (fault.position == 0) {
    return fmt::format("the text is not JSON at {}", place);
  }
  return fmt::format("unexpected `{}` at {}", shown_character(text, fault.position), place);
}

void append_pointer_token(std::string& pointer, std::string_view token) {
  pointer += '/';
  for (const char c : token) {
    if (c == '~') {
      pointer += "~0";
    } else if (c == '/') {
      pointer += "~1";
    } else {
      pointer += c;
    }
  }
}

// Builds the value from the parser's events with an explicit stack of open containers, so that
// neither the parser nor the builder recurses, and stops at the first container that would nest
// deeper than the limit.
template <typename Json>
class TreeBuilder {
 public:
  using number_integer_t = typename Json::number_integer_t;
  using number_unsigned_t = typename Json::number_unsigned_t;
  using number_float_t = typename Json::number_float_t;
  using string_t = typename Json::string_t;
  using binary_t = typename Json::binary_t;

  TreeBuilder(Json& root, const JsonParseOptions& options) : root_(root), options_(options) {}

  bool null() { return add(Json(nullptr)); }
  bool boolean(bool value) { return add(Json(value)); }
  bool number_integer(number_integer_t value) { return add(Json(value)); }
  bool number_unsigned(number_unsigned_t value) { return add(Json(value)); }
  bool number_float(number_float_t value, const string_t& /*text*/) { return add(Json(value)); }
  bool string(string_t& value) { return add(Json(std::move(value))); }

  // A JSON text never holds binary values.
  bool binary(binary_t& /*value*/) {
    failure_ = "binary values are not JSON";
    return false;
  }

  bool start_object(std::size_t /*elements*/) { return open(Json::value_t::object); }
  bool start_array(std::size_t /*elements*/) { return open(Json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // One look-up per member, as the library's own builder does: the member is made (or found,
  // when the key came before) and the value that follows goes straight into it.
  bool key(string_t& key) {
    Frame& top = stack_.back();
    auto [member, fresh] =
        top.value->template get_ref<typename Json::object_t&>().emplace(std::move(key), Json());
    if (!fresh) {
      if (options_.refuse_duplicate_keys) {
        failure_ = fmt::format("duplicate field `{}`", member->first);
        return false;
      }
      if (options_.on_repeated_key) {
        options_.on_repeated_key(PathView(stack_), member->first);
      }
    }
    top.key = &member->first;
    top.slot = &member->second;
    return true;
  }

  // The library's own text never leaves: the fault is kept as what it is and where, and told in
  // this reader's words once the text is at hand (`fault_text`).
  bool parse_error(std::size_t position, const std::string& /*last_token*/,
                   const nlohmann::detail::exception& error) {
    syntax_ = SyntaxFault{position, error.id == kNumberOverflowId};
    return false;
  }

  struct SyntaxFault {
    std::size_t position = 0;  // characters read, the faulty one included
    bool number_overflow = false;
  };

  std::string take_failure(std::string_view text) {
    return syntax_ ? fault_text(text, *syntax_) : std::move(failure_);
  }

 private:
  // The key and the slot of the member being read (objects only) point into the object, which
  // does not change while one of its members is read.
  struct Frame {
    Json* value;
    const string_t* key = nullptr;
    Json* slot = nullptr;
  };

  // The place of the innermost open object: one token per enclosing container.
  class PathView final : public JsonPathView {
   public:
    explicit PathView(const std::vector<Frame>& stack) : stack_(stack) {}
    std::size_t size() const override { return stack_.size() - 1; }
    std::string token(std::size_t i) const override {
      const Frame& frame = stack_[i];
      return frame.value->is_array() ? std::to_string(frame.value->size() - 1) : *frame.key;
    }
    bool is_index(std::size_t i) const override { return stack_[i].value->is_array(); }

   private:
    const std::vector<Frame>& stack_;
  };

  // Puts a finished value where it belongs and answers where it now lives. A parent does not
  // change while its child is open, so the answered slot stays valid until the child closes.
  Json* place(Json&& value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Frame& top = stack_.back();
    if (top.value->is_array()) {
      top.value->push_back(std::move(value));
      return &top.value->back();
    }
    // A key given again takes its later value (in the first one's place, for ordered objects).
    *top.slot = std::move(value);
    return top.slot;
  }

  bool add(Json&& value) {
    place(std::move(value));
    return true;
  }

  bool open(typename Json::value_t type) {
    if (stack_.size() >= kMaxJsonDepth) {
      failure_ = fmt::format("the value nests deeper than {} levels", kMaxJsonDepth);
      return false;
    }
    Json* slot = place(Json(type));
    stack_.push_back({slot});
    return true;
  }

  bool close() {
    stack_.pop_back();
    return true;
  }

  Json& root_;
  const JsonParseOptions& options_;
  std::vector<Frame> stack_;
  std::string failure_;
  std::optional<SyntaxFault> syntax_;
};

template <typename Json>
std::expected<Json, std::string> parse_with(std::string_view text,
                                            const JsonParseOptions& options) {
  if (text.starts_with(kBom)) {
    if (options.refuse_bom) {
      return std::unexpected("the text starts with a UTF-8 byte-order mark");
    }
    text.remove_prefix(kBom.size());
  }
  Json value;
  TreeBuilder<Json> builder(value, options);
  bool parsed = false;
  try {
    parsed = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json,
                             /*strict=*/true, /*ignore_comments=*/false);
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(json_library_failure(error));
  }
  if (!parsed) {
    return std::unexpected(builder.take_failure(text));
  }
  return value;
}

}  // namespace

std::string JsonPathView::pointer_to(std::string_view key) const {
  std::string pointer;
  for (std::size_t i = 0; i < size(); ++i) {
    append_pointer_token(pointer, token(i));
  }
  append_pointer_token(pointer, key);
  return pointer;
}

std::expected<nlohmann::json, std::string> parse_json(std::string_view text,
                                                      JsonParseOptions options) {
  return parse_with<nlohmann::json>(text, options);
}

std::expected<nlohmann::ordered_json, std::string> parse_ordered_json(std::string_view text,
                                                                      JsonParseOptions options) {
  return parse_with<nlohmann::ordered_json>(text, options);
}

std::expected<nlohmann::json, std::string> parse_call_arguments(
    std::string_view text, RepeatedKeyHandler on_repeated_key) {
  auto value = parse_json(text, {.on_repeated_key = std::move(on_repeated_key)});
  if (!value) {
    return std::unexpected("the arguments are not JSON: " + value.error());
  }
  return value;
}

std::string json_library_failure(const nlohmann::json::exception& error) {
  const int id = error.id;
  if (id >= 100 && id < 200) {
    return "the text is not JSON";
  }
  if (id == 316) {
    return "a text is not valid UTF-8";
  }
  if (id >= 300 && id < 400) {
    return "a value has the wrong type";
  }
  if (id == 403) {
    return "a required member is missing";
  }
  if (id == kNumberOverflowId) {
    return "a number is too large";
  }
  if (id >= 400 && id < 500) {
    return "a value is out of range";
  }
  return "the JSON value could not be handled";
}

std::string failure_text(const std::exception& error) {
  if (const auto* json_error = dynamic_cast<const nlohmann::json::exception*>(&error)) {
    return json_library_failure(*json_error);
  }
  return error.what();
}

std::optional<std::uint64_t> json_non_negative(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>();
  }
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    return static_cast<std::uint64_t>(value.get<std::int64_t>());
  }
  return std::nullopt;
}

std::vector<std::string> json_pointer_tokens(std::string_view pointer) {
  std::vector<std::string> tokens;
  while (pointer.starts_with('/')) {
    pointer.remove_prefix(1);
    const auto end = pointer.find('/');
    const std::string_view escaped = pointer.substr(0, end);
    std::string token;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
      const bool escape = escaped[i] == '~' && i + 1 < escaped.size() &&
                          (escaped[i + 1] == '0' || escaped[i + 1] == '1');
      if (escape) {
        token += escaped[++i] == '0' ? '~' : '/';
      } else {
        token += escaped[i];
      }
    }
    tokens.push_back(std::move(token));
    pointer = end == std::string_view::npos ? std::string_view() : pointer.substr(end);
  }
  return tokens;
}

}  // namespace zorvik::core
