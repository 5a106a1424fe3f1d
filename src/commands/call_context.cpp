/*
 * Checks and reads the arguments of one command call against the command's declared specification.
 * `payload_mismatch` and `declared_failure` judge the payload as a whole, while `member` looks up
 * one argument for the typed readers and enforces parameter order through `furthest_asked_`. Bad
 * data from the page becomes an `ArgError` with a common wording, whereas a handler that
 * contradicts its own specification gets a `std::logic_error`. Opened channels are kept by key for
 * the life of the context. `take_required_json` may empty a member of the payload, so
 * whole-payload checks belong before it.
 */
#include "commands/call_context.hpp"

#include "core/json.hpp"
#include "core/json_reader.hpp"
#include "core/number_text.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>

#include <stdexcept>
#include <system_error>
#include <vector>

namespace zorvik::commands {
namespace {

using detail::ValueClass;

// The text of a channel argument is this prefix followed by a whole number: `__CHANNEL__:7` stands
// for channel 7.
constexpr std::string_view kChannelPrefix = "__CHANNEL__:";
// The most items a list argument may hold; lists inside records are their readers' business.
constexpr std::size_t kMaxListItems = 10'000;

// Whether a handler may read an argument of the declared type as the given class. Reading a
// declared integer as a number is allowed, but reading a declared number as an integer is not,
// since a fraction would not fit.
bool type_fits(ArgType declared, ValueClass value_class) {
  // Channels are settled first because the later cases are too generous for them: `any` would
  // otherwise admit a channel, and a declared channel read as `other` would reach the final
  // `true`.
  if (declared == ArgType::channel || value_class == ValueClass::channel) {
    return declared == ArgType::channel && value_class == ValueClass::channel;
  }
  switch (value_class) {
    case ValueClass::text:
      return declared == ArgType::text || declared == ArgType::path || declared == ArgType::any;
    case ValueClass::boolean:
      return declared == ArgType::boolean || declared == ArgType::any;
    case ValueClass::integer:
      return declared == ArgType::integer || declared == ArgType::any;
    case ValueClass::number:
      return declared == ArgType::number || declared == ArgType::integer ||
             declared == ArgType::any;
    case ValueClass::channel:
    case ValueClass::other:
      break;
  }
  // Records, lists, enumerations and raw JSON values: their own reader decides.
  return true;
}

std::string_view class_name(ValueClass value_class) {
  switch (value_class) {
    case ValueClass::text:
      return "text";
    case ValueClass::boolean:
      return "bool";
    case ValueClass::integer:
      return "int";
    case ValueClass::number:
      return "number";
    case ValueClass::channel:
      return "channel";
    case ValueClass::other:
      break;
  }
  return "a record";
}

// The value must already be known to be a string, since `get_ref` throws on any other JSON type.
// Both uses in `value_failure` come after such a check.
bool holds_nul(const nlohmann::json& text) {
  return core::holds_nul(text.get_ref<const std::string&>());
}

// Where a key lies inside an argument, in the record readers' wording: "messages[1].toolCalls".
// The value tells list positions from keys.
std::string place_of(const nlohmann::json& argument, const std::vector<std::string>& tokens) {
  std::string place;
  const nlohmann::json* at = &argument;
  for (const auto& token : tokens) {
    const nlohmann::json* next = nullptr;
    if (at != nullptr && at->is_array()) {
      place += "[" + token + "]";
      // The index is checked before use because `operator[]` on a const JSON array does not check
      // its range.
      if (const auto index = core::parse_whole_integer<std::size_t>(token);
          index && *index < at->size()) {
        next = &(*at)[*index];
      }
    } else {
      place += (place.empty() ? "" : ".") + token;
      if (at != nullptr && at->is_object()) {
        const auto found = at->find(token);
        next = found == at->end() ? nullptr : &*found;
      }
    }
    // A token that leads nowhere leaves a null here, and the remaining tokens are then written as
    // plain keys.
    at = next;
  }
  return place;
}

}  // namespace

namespace detail {

// Takes the numbers as text, so one function serves every integer type. Value 300 with limits 0
// and 255 gives "invalid value 300: expected an integer from 0 to 255".
std::string integer_range_failure(std::string_view value, std::string_view min,
                                  std::string_view max) {
  return fmt::format("invalid value {}: expected an integer from {} to {}", value, min, max);
}

std::string wrong_type_failure(const nlohmann::json& value, std::string_view expected) {
  return core::json_reader::invalid_type_text(value, expected);
}

std::string not_a_number_failure(const nlohmann::json& value) {
  return wrong_type_failure(value, "a number");
}

// An empty answer means that every item is a string, which also holds for an empty list. Otherwise
// the first bad item is named by its zero-based position: `["a", 5]` gives a text that starts with
// `[1]: `.
std::string text_list_failure(const nlohmann::json& value) {
  if (!value.is_array()) {
    return wrong_type_failure(value, "a sequence");
  }
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (!value[i].is_string()) {
      return fmt::format("[{}]: {}", i, wrong_type_failure(value[i], "a string"));
    }
  }
  return {};
}

}  // namespace detail

CallContext::CallContext(const CommandSpec& spec, const CommandCall& call)
    : spec_(spec), call_(call) {}

// Remembering the mutable call lets `take_required_json` move a value out instead of copying it.
// The pointer is not owning, so the call must outlive this context.
CallContext::CallContext(const CommandSpec& spec, CommandCall& call)
    : spec_(spec), call_(call), movable_call_(&call) {}

// With a mutable call the value is moved out and a JSON null stays in the payload. Read such an
// argument only once: a second read passes the order check and would yield that null.
std::expected<nlohmann::json, ArgError> CallContext::take_required_json(std::string_view key) {
  auto value = member(key, /*optional=*/false, ValueClass::other);
  if (!value) {
    return std::unexpected(value.error());
  }
  if (movable_call_ == nullptr) {
    // The first star unwraps the result, the second the pointer, which cannot be null here because
    // `member` answers null only for optional arguments.
    return **value;
  }
  // The member lies in the payload of `*movable_call_`, which this context may change.
  return std::move(const_cast<nlohmann::json&>(**value));
}

// Answers a pointer into the payload, null for an optional argument that is absent or null, or the
// page's error. The pointer is good only while the payload stays unchanged.
std::expected<const nlohmann::json*, ArgError> CallContext::member(std::string_view key,
                                                                   bool optional,
                                                                   ValueClass value_class) {
  const auto position = spec_.arg_index(key);
  if (position == std::string_view::npos) {
    throw std::logic_error(
        fmt::format("command {} does not declare the argument {}", spec_.name, key));
  }
  const ArgSpec& arg = spec_.args[position];
  if (arg.optional != optional) {
    throw std::logic_error(fmt::format("argument {} of command {} is declared {}", key, spec_.name,
                                       arg.optional ? "optional" : "required"));
  }
  if (!type_fits(arg.type, value_class)) {
    throw std::logic_error(fmt::format("argument {} of command {} is declared {}, not {}", key,
                                       spec_.name, to_string(arg.type), class_name(value_class)));
  }
  // Failures must name the first bad argument in parameter order.
  if (position < furthest_asked_) {
    throw std::logic_error(fmt::format("argument {} of command {} is asked for after {}", key,
                                       spec_.name, spec_.args[furthest_asked_].name));
  }
  // Equal positions pass, so after argument 2 a handler may ask for 2 again or go on to 3, but
  // asking for 1 throws. The mark moves even if the value then proves missing.
  furthest_asked_ = position;

  // A bytes payload has no keys, so even an optional argument fails here instead of counting as
  // absent.
  if (std::holds_alternative<RawBody>(call_.payload)) {
    return std::unexpected(bytes_payload_failure(key));
  }
  const auto& object = std::get<nlohmann::json>(call_.payload);
  // `find` answers `end()` for JSON that is not an object, so such a payload reads as one with no
  // arguments.
  const auto it = object.find(std::string(key));
  if (it == object.end()) {
    if (optional) {
      return nullptr;
    }
    return std::unexpected(failure(key, missing_failure(key)));
  }
  // Only optional arguments treat null as absent; a null for a required one goes on to its reader
  // as a value.
  if (optional && it->is_null()) {
    return nullptr;
  }
  return &*it;
}

// Opens the channel at the first read of a key and answers the same object afterwards, without
// looking at the value again.
std::expected<std::shared_ptr<core::Channel>, std::string> CallContext::channel(
    std::string_view key, const nlohmann::json& value) {
  if (const auto it = channels_.find(key); it != channels_.end()) {
    return it->second;
  }
  const auto invalid = [&] {
    // The replacing handler matters: by default `dump` throws on text that is not valid UTF-8, and
    // the refusal would be lost.
    return fmt::format("invalid channel value {}: expected a text of the form {}<number>",
                       value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                       kChannelPrefix);
  };
  if (!value.is_string()) {
    return std::unexpected(invalid());
  }
  const auto& text = value.get_ref<const std::string&>();
  if (!text.starts_with(kChannelPrefix) || text.size() == kChannelPrefix.size()) {
    return std::unexpected(invalid());
  }
  const auto id = core::parse_whole_integer<std::uint64_t>(
      std::string_view(text).substr(kChannelPrefix.size()));
  if (!id) {
    return std::unexpected(invalid());
  }
  // A call without an opener and an opener that answers null end in the same refusal. Only an
  // opened channel is stored below, so a failed attempt is not remembered.
  auto opened = call_.open_channel ? call_.open_channel(*id) : nullptr;
  if (!opened) {
    return std::unexpected(std::string("this call cannot carry a channel"));
  }
  channels_.emplace(std::string(key), opened);
  return opened;
}

// Finds a bytes payload sent to a command that expects named arguments. It blames the first
// declared argument, the same one a handler reading in order would fail on.
std::optional<ArgError> CallContext::payload_mismatch() const {
  if (spec_.raw_body || spec_.args.empty() || !std::holds_alternative<RawBody>(call_.payload)) {
    return std::nullopt;
  }
  return bytes_payload_failure(spec_.args.front().name);
}

// Judges all arguments in parameter order before any is read, and answers the first failure. A
// bytes payload yields nothing here because `payload_mismatch` covers it.
std::optional<ArgError> CallContext::declared_failure() const {
  const auto* arguments = std::get_if<nlohmann::json>(&call_.payload);
  if (arguments == nullptr) {
    return std::nullopt;
  }
  for (const ArgSpec& arg : spec_.args) {
    const auto it = arguments->find(arg.name);
    if (it == arguments->end() || (arg.optional && it->is_null())) {
      if (!arg.optional) {
        return failure(arg.name, missing_failure(arg.name));
      }
      continue;
    }
    if (auto text = value_failure(arg, *it)) {
      return failure(arg.name, *text);
    }
  }
  return std::nullopt;
}

// Answers the bare reason, which `declared_failure` wraps with the argument and command names.
// Values of other types pass unless repeated keys are refused; their readers judge them later.
std::optional<std::string> CallContext::value_failure(const ArgSpec& arg,
                                                      const nlohmann::json& value) const {
  // Checked before any item is read: a list of a million paths costs seconds and a gigabyte.
  if ((arg.type == ArgType::array || arg.type == ArgType::path_list) && value.is_array() &&
      value.size() > kMaxListItems) {
    return fmt::format("argument `{}` holds more than {} items", arg.name, kMaxListItems);
  }
  if (arg.type == ArgType::path) {
    // The same text the handler's reading as a text would give.
    if (!value.is_string()) {
      return detail::wrong_type_failure(value, "a string");
    }
    if (holds_nul(value)) {
      return std::string(core::kNulRefusal);
    }
  }
  if (arg.type == ArgType::path_list) {
    if (auto text = detail::text_list_failure(value); !text.empty()) {
      return text;
    }
    // A second pass, since `holds_nul` needs strings and `text_list_failure` has just shown that
    // all items are.
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (holds_nul(value[i])) {
        return fmt::format("[{}]: {}", i, core::kNulRefusal);
      }
    }
  }
  if (arg.refuses_repeated_keys) {
    for (const auto& pointer : call_.repeated_keys) {
      auto tokens = core::json_pointer_tokens(pointer);
      // Each pointer starts with the argument's name and ends with the repeated key. Fewer than
      // two tokens means no key inside an argument, and the range below needs both ends.
      if (tokens.size() < 2 || tokens.front() != arg.name) {
        continue;
      }
      const std::string key = tokens.back();
      const std::vector<std::string> inside(tokens.begin() + 1, tokens.end() - 1);
      const std::string place = place_of(value, inside);
      // For argument `request`, the pointer `/request/messages/1/role` gives "messages[1]:
      // duplicate field `role`" if `messages` is a list. `/request/role` has an empty place and
      // gives only "duplicate field `role`".
      return fmt::format("{}{}duplicate field `{}`", place, place.empty() ? "" : ": ", key);
    }
  }
  return std::nullopt;
}

std::string CallContext::missing_failure(std::string_view key) const {
  return fmt::format("command {} missing required key {}", spec_.name, key);
}

// Already wrapped by `failure`, unlike the text from `missing_failure`, so callers return it as it
// is.
ArgError CallContext::bytes_payload_failure(std::string_view key) const {
  return failure(key, fmt::format("command {} expected a value for key {} but the IPC call used "
                                  "a bytes payload",
                                  spec_.name, key));
}

// The one wording for argument errors in this class. `help_window_open` writes the same sentence
// by hand for its `kind`, so the two must change together.
ArgError CallContext::failure(std::string_view key, std::string_view text) const {
  return {fmt::format("invalid args `{}` for command `{}`: {}", key, spec_.name, text)};
}

// Null means the payload is JSON; an empty body still gives a pointer, to an empty string. The
// call keeps ownership.
const std::string* CallContext::raw_body() const {
  const auto* raw = std::get_if<RawBody>(&call_.payload);
  return raw == nullptr ? nullptr : &raw->bytes;
}

// Answers a view, not a copy, so it must not be kept beyond the call's headers.
std::optional<std::string_view> CallContext::header(std::string_view name) const {
  const auto it = call_.headers.find(name);
  if (it == call_.headers.end()) {
    return std::nullopt;
  }
  return it->second;
}

}  // namespace zorvik::commands
