/*
 * Walks constant field tables to turn JSON into records and records back into JSON. Reading goes
 * through `read_fields`, which hands each value to the field's own reader; those readers may come
 * back here through `read_each`, `read_members` or `read_fields` for nested data, and a failure
 * gains one piece of its place at each level on the way out. A thread-local item bound travels
 * beside these calls, so it has to be set, taken and reset in step with them. Writing has two
 * paths that must agree: `write_fields` builds an ordered JSON value, while `text_fields` drives a
 * `TextWriter` that appends text directly.
 */
#include "core/record.hpp"

#include "core/json.hpp"
#include "core/json_reader.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

namespace zorvik::core::record {
namespace {

using json_reader::fault;
using json_reader::invalid_type_text;
using json_reader::missing_field_text;
using json_reader::under;

// The bound the next list or map read on this thread has: a field's own while its reader takes
// its value, `kMaxItems` for everything below. Set only around a field's reader.
thread_local std::size_t field_items_bound = kMaxItems;

// Taking the bound also resets it, so it serves one list or map. With a field declared
// `up_to(50'000)`, the outer list may hold 50,000 items, while a list inside one of its items is
// held to `kMaxItems`.
std::size_t take_items_bound() {
  return std::exchange(field_items_bound, kMaxItems);
}

// The place is left empty; callers add the field name or index with `under` as the fault travels
// outwards.
Fault too_many_items(std::size_t found, std::size_t bound) {
  return Fault{{}, fmt::format("invalid length {}, expected at most {} items", found, bound)};
}

// Shared by the object and list forms, so null handling, the size check and the placing of faults
// are the same in both.
Read<void> read_field(const Field& field, const Json& value, void* record) {
  if (field.presence == Presence::optional && value.is_null()) {
    return {};  // not given; the member stays empty
  }
  // Checked before the reader runs, whoever wrote it: each item may cost a file read.
  if ((value.is_array() || value.is_object()) && value.size() > field.max_items) {
    // Counts the value's own items, not nested ones. With the default bound, 10,000 items pass and
    // 10,001 are refused.
    return std::unexpected(under(field.name, too_many_items(value.size(), field.max_items)));
  }
  field_items_bound = field.max_items;
  auto read = field.read(value, record);
  // A reader that never calls `read_each` or `read_members` leaves the bound untaken. Without this
  // reset it would apply to whatever list or map this thread reads next.
  field_items_bound = kMaxItems;
  if (!read) {
    return std::unexpected(under(field.name, std::move(read.error())));
  }
  return {};
}

// The list form: the values of the fields that read, in table order; the trailing ones that
// are not required may be left out.
Read<void> read_field_list(const Json& value, const Table& table, void* record) {
  // Fields that are only written have no position in the list, so they count neither towards the
  // length nor towards `at`.
  std::size_t count = 0;
  for (const Field& field : table.fields) {
    count += field.read != nullptr ? 1 : 0;
  }
  const auto length_fault = [&] {
    return fault(fmt::format("invalid length {}, expected struct {} with {} elements", value.size(),
                             table.name, count));
  };
  // A list that is too long is refused before any field is read, so surplus values are not
  // silently dropped.
  if (value.size() > count) {
    return length_fault();
  }
  std::size_t at = 0;
  for (const Field& field : table.fields) {
    if (field.read == nullptr) {
      continue;
    }
    if (at >= value.size()) {
      // Say three fields read and only the last is `defaulted`: two or three values are accepted,
      // but one value reaches the second field with nothing left and is refused.
      if (field.presence == Presence::required) {
        return length_fault();
      }
      continue;
    }
    if (auto read = read_field(field, value[at++], record); !read) {
      return std::unexpected(std::move(read.error()));
    }
  }
  return {};
}

// "messages[1].toolCalls": where an object lies in the value being read.
std::string place_of(const JsonPathView& object) {
  std::string place;
  for (std::size_t i = 0; i < object.size(); ++i) {
    if (object.is_index(i)) {
      place += fmt::format("[{}]", object.token(i));
    } else {
      // The dot goes between keys, so a place does not start with one. Tokens `messages`, `1`,
      // `toolCalls` give "messages", "messages[1]", then "messages[1].toolCalls".
      place += (place.empty() ? "" : ".") + object.token(i);
    }
  }
  return place;
}

}  // namespace

// Stops at the first record without looking into its table, so records that refer to themselves do
// not make this recurse forever.
bool holds_record(const Type& type) {
  if (type.kind == Kind::record) {
    return true;
  }
  if ((type.kind == Kind::list || type.kind == Kind::map) && type.item != nullptr) {
    return holds_record(type.item());
  }
  return false;
}

Read<std::string> read_string(const Json& value) {
  return json_reader::read_string(value);
}

Read<std::string> read_path(const Json& value) {
  return json_reader::read_path(value);
}

Read<bool> read_bool(const Json& value) {
  return json_reader::read_bool(value);
}

// Integers are accepted as well as fractions. One beyond 2^53 may be rounded, since a double
// cannot hold them all exactly.
Read<double> read_number(const Json& value) {
  if (value.is_number()) {
    return value.get<double>();
  }
  return fault(invalid_type_text(value, "f64"));
}

Read<std::uint32_t> read_u32(const Json& value) {
  // `is_number_integer` is true for signed and unsigned storage alike, so the second test singles
  // out signed storage. Negative or oversized numbers fall through to the shared reader below.
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && number <= std::numeric_limits<std::uint32_t>::max()) {
      return static_cast<std::uint32_t>(number);
    }
  }
  return json_reader::read_unsigned<std::uint32_t>(value, "u32");
}

Read<std::uint64_t> read_u64(const Json& value) {
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0) {
      return static_cast<std::uint64_t>(number);
    }
  }
  return json_reader::read_unsigned<std::uint64_t>(value, "u64");
}

Read<std::int32_t> read_i32(const Json& value) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // Unsigned storage is handled first and compared as unsigned: a number above the int64 range
  // would change value if fetched as `std::int64_t`. 2147483647 passes and 2147483648 is refused.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(kMax)) {
      return static_cast<std::int32_t>(number);
    }
    return fault(fmt::format("invalid value: integer `{}`, expected i32", number));
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= kMin && number <= kMax) {
      return static_cast<std::int32_t>(number);
    }
    return fault(fmt::format("invalid value: integer `{}`, expected i32", number));
  }
  return fault(invalid_type_text(value, "i32"));
}

Read<Json> read_free(const Json& value) {
  return value;
}

std::string expected_words(std::span<const std::string_view> words) {
  if (words.size() == 1) {
    return fmt::format("`{}`", words[0]);
  }
  if (words.size() == 2) {
    return fmt::format("`{}` or `{}`", words[0], words[1]);
  }
  std::string out = "one of ";
  for (std::size_t i = 0; i < words.size(); ++i) {
    out += fmt::format("{}`{}`", i == 0 ? "" : ", ", words[i]);
  }
  return out;
}

Read<std::size_t> read_word_index(const Json& value, std::span<const std::string_view> words) {
  if (!value.is_string()) {
    return fault(invalid_type_text(value, "a string"));
  }
  // `get_ref` borrows the string without copying it, and throws on any other type, so the string
  // check has to come first.
  return word_index(value.get_ref<const std::string&>(), words);
}

// The match is exact, including case, and the first of two equal words wins. The index is
// zero-based; `read_word` adds `Words::first` to get the enumerator.
Read<std::size_t> word_index(std::string_view text, std::span<const std::string_view> words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == text) {
      return i;
    }
  }
  return fault(fmt::format("unknown variant `{}`, expected {}", text, expected_words(words)));
}

// Fields are looked up from the table, so keys the table does not name are ignored. On failure the
// members already read stay set in `record`; `read` drops that half-filled record.
Read<void> read_fields(const Json& value, const Table& table, void* record) {
  field_items_bound = kMaxItems;  // a record inside a field's value reads its own fields
  // An array given to a table without the list form falls through to the type refusal below.
  if (value.is_array() && table.form == Form::object_or_list) {
    return read_field_list(value, table, record);
  }
  if (!value.is_object()) {
    return fault(invalid_type_text(value, fmt::format("struct {}", table.name)));
  }
  for (const Field& field : table.fields) {
    if (field.read == nullptr) {
      continue;
    }
    const auto found = value.find(field.name);
    if (found == value.end()) {
      // Absent differs from null here: a `defaulted` field that is missing keeps its default,
      // whereas a null goes on to the field's reader.
      if (field.presence == Presence::required) {
        return fault(missing_field_text(field.name));
      }
      continue;
    }
    if (auto read = read_field(field, *found, record); !read) {
      return std::unexpected(std::move(read.error()));
    }
  }
  return {};
}

Read<void> read_each(const Json& list, void* out, Read<void> (*add)(const Json& item, void* out)) {
  // Taken before the type check, so a refusal also leaves the default bound behind.
  const std::size_t bound = take_items_bound();
  if (!list.is_array()) {
    return fault(invalid_type_text(list, "a sequence"));
  }
  if (list.size() > bound) {
    return std::unexpected(too_many_items(list.size(), bound));
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (auto item = add(list[i], out); !item) {
      // The index is added here and the field name by `read_field`, which together make places
      // such as "ranges[2]".
      return std::unexpected(under(fmt::format("[{}]", i), std::move(item.error())));
    }
  }
  return {};
}

Read<void> read_members(const Json& object, void* out,
                        Read<void> (*add)(const std::string& key, const Json& item, void* out)) {
  // Follows the same order as `read_each`: take the bound first, then check type and size before
  // `add` sees any member.
  const std::size_t bound = take_items_bound();
  if (!object.is_object()) {
    return fault(invalid_type_text(object, "a map"));
  }
  if (object.size() > bound) {
    return std::unexpected(too_many_items(object.size(), bound));
  }
  for (const auto& [key, item] : object.items()) {
    if (auto member = add(key, item, out); !member) {
      return std::unexpected(under(key, std::move(member.error())));
    }
  }
  return {};
}

Read<void> read_parsed(std::string_view text, void* out,
                       Read<void> (*read)(const Json& value, void* out)) {
  // Keeps the first repeated key; later ones do not replace it. A parse error is reported in
  // preference to it.
  std::optional<Fault> repeated;
  auto parsed = parse_json(
      text, {.on_repeated_key = [&repeated](const JsonPathView& object, std::string_view key) {
        if (!repeated) {
          repeated = Fault{place_of(object), fmt::format("duplicate field `{}`", key)};
        }
      }});
  if (!parsed) {
    return fault(std::move(parsed.error()));
  }
  // Checked before `read` runs, because a parsed object holds one value per key and the repetition
  // could no longer be seen there.
  if (repeated) {
    return std::unexpected(std::move(*repeated));
  }
  return read(*parsed, out);
}

void write_null(OrderedJson& out) {
  out = nullptr;
}

void write_string(OrderedJson& out, std::string_view text) {
  out = text;
}

void write_bool(OrderedJson& out, bool value) {
  out = value;
}

void write_signed(OrderedJson& out, std::int64_t value) {
  out = value;
}

void write_unsigned(OrderedJson& out, std::uint64_t value) {
  out = value;
}

void write_double(OrderedJson& out, double value) {
  out = value;
}

void write_free(OrderedJson& out, const Json& value) {
  out = value;
}

void write_free(OrderedJson& out, const OrderedJson& value) {
  out = value;
}

void start_list(OrderedJson& out) {
  out = OrderedJson::array();
}

// The reference lasts until the next item is added, since growing the list may move its slots.
// Fill a slot before asking for another.
OrderedJson& add_item(OrderedJson& list) {
  list.push_back(nullptr);
  return list.back();
}

void start_object(OrderedJson& out) {
  out = OrderedJson::object();
}

// A key already present answers its existing slot. As with `add_item`, adding another member may
// invalidate the reference.
OrderedJson& add_member(OrderedJson& object, std::string_view key) {
  return object[std::string(key)];
}

void write_fields(const Table& table, const void* record, OrderedJson& out) {
  start_object(out);
  for (const Field& field : table.fields) {
    if (field.write == nullptr) {
      continue;
    }
    // Built apart from `out`, so a field that turns out to hold nothing can be omitted without a
    // key having been added.
    OrderedJson value;
    if (!field.write(record, value)) {
      if (field.empty == Empty::omit) {
        continue;
      }
      value = nullptr;
    }
    out[std::string(field.name)] = std::move(value);
  }
}

namespace {

// Thrown by the output when a text grows past its cap; caught in `write_text_into`.
struct TextFull {};

// The end of the text being written, refusing to grow past its cap.
class CappedText final : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  // `cap` limits the whole string, including text that was there before this writer started.
  CappedText(std::string& text, std::size_t cap) : text_(text), cap_(cap) {}

  // Most of what the serializer sends is one character at a time (quotes, commas, newlines).
  void write_character(char c) override {
    if (text_.size() >= cap_) {
      throw TextFull{};
    }
    text_.push_back(c);
  }
  void write_characters(const char* s, std::size_t length) override {
    // The size never exceeds the cap, so the subtraction cannot wrap, while adding `length` to the
    // size could. With a cap of 10 and 8 bytes written, a piece of 3 is refused whole.
    if (length > cap_ - text_.size()) {
      throw TextFull{};
    }
    text_.append(s, length);
  }
  void write(std::string_view piece) { write_characters(piece.data(), piece.size()); }

  std::string& text() { return text_; }

 private:
  std::string& text_;
  std::size_t cap_;
};

// A key written as it is: nothing in it needs escaping.
bool plain_key(std::string_view key) {
  for (const char c : key) {
    // Plain `char` may be signed, which would make bytes from 0x80 up negative. As unsigned they
    // fail the test, so keys that are not ASCII go to the serializer, which checks their UTF-8.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
      return false;
    }
  }
  return true;
}

}  // namespace

// Lays the text out as nlohmann's serializer does, which writes every value in it: compact, or
// one member or item a line, `indent` spaces a level, ": " between a key and its value, and
// "{}" / "[]" for what holds nothing.
class TextWriter {
 public:
  // The cap is the present size plus `max_bytes`, held at SIZE_MAX. With 100 bytes present and no
  // limit, the minimum is SIZE_MAX - 100 and the sum is SIZE_MAX rather than a wrapped 99.
  TextWriter(std::string& text, const TextForm& form)
      : out_(std::make_shared<CappedText>(
            text, text.size() + std::min(form.max_bytes, SIZE_MAX - text.size()))),
        free_(out_, ' ', handler(form)),
        ordered_(out_, ' ', handler(form)),
        indent_(form.indent < 0 ? 0u : static_cast<unsigned>(form.indent)),
        pretty_(form.indent >= 0) {}

  // The last argument is the indentation already reached, so a nested document lines up with its
  // surroundings. At level 2 with an indent of 2, its members start at 6 spaces and its closing
  // bracket at 4.
  void free(const Json& value) { free_.dump(value, pretty_, false, indent_, level_ * indent_); }
  void free(const OrderedJson& value) {
    ordered_.dump(value, pretty_, false, indent_, level_ * indent_);
  }

  // `level_` and `filled_` grow together here and shrink together in `close`, so each `open` needs
  // its matching `close`.
  void open(char bracket) {
    out_->write_character(bracket);
    ++level_;
    filled_.push_back(false);
  }
  // Writes what separates an item from the one before it. It needs an open list or object, since
  // it looks at the last entry of `filled_`.
  void next() {
    if (pretty_) {
      out_->write(filled_.back() ? ",\n" : "\n");
      spaces(level_ * indent_);
    } else if (filled_.back()) {
      out_->write_character(',');
    }
    filled_.back() = true;
  }
  // Calls `next` itself, so a member needs no `text_item` before its key.
  void key(std::string_view key) {
    next();
    if (plain_key(key)) {
      out_->write_character('"');
      out_->write(key);
      out_->write_character('"');
    } else {
      ordered_.dump(OrderedJson(key), false, false, 0);
    }
    out_->write(pretty_ ? ": " : ":");
  }
  // The level drops first, which lines the bracket up with the line that opened it. An empty
  // container skips the line break and stays "{}" or "[]".
  void close(char bracket) {
    --level_;
    if (pretty_ && filled_.back()) {
      out_->write_character('\n');
      spaces(level_ * indent_);
    }
    filled_.pop_back();
    out_->write_character(bracket);
  }

  // Where the text stands, to take back a member that turned out to hold nothing.
  struct Mark {
    std::size_t size = 0;
    bool filled = false;
  };
  Mark mark() { return {out_->text().size(), filled_.back()}; }
  // Valid only at the depth where the mark was taken, because it restores the innermost `filled_`
  // entry. Without that flag, taking back a first member would leave a stray comma before the
  // next.
  void back_to(const Mark& mark) {
    out_->text().resize(mark.size);
    filled_.back() = mark.filled;
  }

 private:
  static nlohmann::json::error_handler_t handler(const TextForm& form) {
    return form.replace_invalid ? nlohmann::json::error_handler_t::replace
                                : nlohmann::json::error_handler_t::strict;
  }
  void spaces(std::size_t count) {
    static constexpr std::string_view kSpaces = "                                ";
    // Whole blocks go out while more than one block remains, and the rest, up to a full block,
    // follows in the last write.
    for (; count > kSpaces.size(); count -= kSpaces.size()) {
      out_->write(kSpaces);
    }
    out_->write(kSpaces.substr(0, count));
  }

  // Declared before the serializers because they are constructed from it. All three share this one
  // output, so their pieces land in the text in call order.
  std::shared_ptr<CappedText> out_;
  nlohmann::detail::serializer<Json> free_;
  nlohmann::detail::serializer<OrderedJson> ordered_;
  unsigned indent_;
  bool pretty_;
  unsigned level_ = 0;
  std::vector<bool> filled_;  // per open list or object: whether an item or member is in it
};

void text_free(TextWriter& out, const Json& value) {
  out.free(value);
}

void text_free(TextWriter& out, const OrderedJson& value) {
  out.free(value);
}

void text_null(TextWriter& out) {
  out.free(OrderedJson());
}

bool text_plain(TextWriter& out, const void* value,
                bool (*write)(OrderedJson& out, const void* value)) {
  // The value is made in full before anything is appended, which is how a false answer leaves the
  // text untouched.
  OrderedJson plain;
  if (!write(plain, value)) {
    return false;
  }
  out.free(plain);
  return true;
}

void text_open(TextWriter& out, char bracket) {
  out.open(bracket);
}

void text_item(TextWriter& out) {
  out.next();
}

void text_key(TextWriter& out, std::string_view key) {
  out.key(key);
}

void text_close(TextWriter& out, char bracket) {
  out.close(bracket);
}

// Has to make the same choices as `write_fields` about skipped, omitted and null fields, or the
// text would differ from a dump of the written value.
void text_fields(TextWriter& out, const Table& table, const void* record) {
  out.open('{');
  for (const Field& field : table.fields) {
    if (field.write == nullptr) {
      continue;
    }
    if (field.write_text != nullptr) {
      // The key must precede the value, yet only the field's writer can tell whether there is one.
      // From `{"a":1`, an empty `b` first gives `{"a":1,"b":` and is then cut back to `{"a":1`;
      // `Empty::null` goes on to write `"b":null`.
      const auto before = out.mark();
      out.key(field.name);
      if (field.write_text(record, out)) {
        continue;
      }
      out.back_to(before);
      if (field.empty == Empty::omit) {
        continue;
      }
      out.key(field.name);
      out.free(OrderedJson());
      continue;
    }
    OrderedJson value;
    // A plain value is known before its key is written, so there is nothing to take back here.
    if (!field.write(record, value)) {
      if (field.empty == Empty::omit) {
        continue;
      }
      value = nullptr;
    }
    out.key(field.name);
    out.free(value);
  }
  out.close('}');
}

bool write_text_into(std::string& text, const TextForm& form,
                     void (*write)(TextWriter& out, const void* value), const void* value) {
  // Both handlers cut back to this length, since part of the text may already be appended when an
  // exception arrives. Going over the cap becomes false; anything else, such as invalid UTF-8
  // under the strict handler, is rethrown.
  const std::size_t start = text.size();
  try {
    TextWriter out(text, form);
    write(out, value);
  } catch (const TextFull&) {
    text.resize(start);
    return false;
  } catch (...) {
    text.resize(start);
    throw;
  }
  return true;
}

}  // namespace zorvik::core::record
