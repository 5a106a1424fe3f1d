// The record table: every record the program reads or writes as JSON (command arguments, files,
// edit lists, replies) is a plain struct whose static `fields()` answers its table, one field per
// member in the order the JSON holds them. The table is the record's reader (errors as values
// with the field's place, in the wording of json_reader.hpp), its writer (keys in field order,
// so the bytes of a reply or a file follow from the table) and its type for the page's typings
// (tools/command_typings). Declared once, in the record's source file:
//
//   struct ProxyUsage {
//     std::uint64_t files = 0;
//     std::uint64_t bytes = 0;
//     static const core::record::Table& fields();
//   };
//
//   const core::record::Table& ProxyUsage::fields() {
//     namespace record = core::record;
//     static constexpr record::Field kFields[] = {
//         record::required<&ProxyUsage::files>("files"),
//         record::required<&ProxyUsage::bytes>("bytes"),
//         record::computed<&proxy_cap_bytes>("capBytes"),
//     };
//     static constexpr record::Table kTable{"ProxyUsage", kFields};
//     return kTable;
//   }
//
// A field's reader and writer are plain functions made from the member (and, where the member's
// type does not say enough, the value's reader) as template arguments, and a table is a constant
// array: a record type costs the compiler one small function per member, and the loops over the
// fields are compiled once, in record.cpp. This header needs only nlohmann/json_fwd.hpp.
#pragma once

#include "core/json_fault.hpp"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace zorvik::core::record {

using json_reader::Fault;
using json_reader::Read;
using Json = nlohmann::json;                 // what records are read from
using OrderedJson = nlohmann::ordered_json;  // what they are written to, keys in field order

// ---------------------------------------------------------------------------------------------
// Values, as the page's typings name them.

enum class Kind {
  unknown = 1,  // free JSON, or a record without a table yet
  null,         // a reply of nothing
  string,
  number,
  boolean,
  list,    // readonly T[]
  map,     // { readonly [key: string]: T }
  record,  // the record's own interface
  words,   // "a" | "b"
  bytes,   // raw bytes, not JSON: the page gets an ArrayBuffer
};

// A reply of raw bytes (a picture, a file's content): answered as they are, not as JSON.
struct Bytes {
  std::string data;
};

struct Table;
struct Type;
// A type is described by a function, so that records may refer to one another (and to
// themselves) from constant tables.
using TypeOf = Type (*)();

// Which numbers a number member holds: the page's checks refuse a fraction where the member is
// a whole number, and a negative one where it is unsigned.
enum class Numeric {
  real = 1,
  integer,
  natural,  // zero or more
};

struct Type {
  Kind kind = Kind::unknown;
  TypeOf item = nullptr;                         // list and map: the items' type
  const Table& (*table)() = nullptr;             // record
  std::span<const std::string_view> words = {};  // words
  bool nullable = false;                         // null is a value too (a reply that may be none)
  Numeric numeric = Numeric::real;               // number
};

// An enumeration written as one of its words declares `Words record_words(E)` beside itself
// (found by argument-dependent lookup): the words in the order of the enumerators, the first
// of which has the value `first`.
struct Words {
  std::span<const std::string_view> list = {};
  int first = 1;
};

template <typename E>
concept Worded = std::is_enum_v<E> && requires(E value) {
  { record_words(value) } -> std::same_as<Words>;
};

// ---------------------------------------------------------------------------------------------
// Fields and tables.

// The text `write_text` is making (record.cpp).
class TextWriter;

enum class Presence {
  required = 1,  // a missing key is refused
  optional,      // missing or null leaves the member empty
  defaulted,     // missing keeps the member's default; null is read like any other value
};

// How a member that holds no value (an empty std::optional, a null pointer) is written.
enum class Empty {
  null = 1,  // "key": null
  omit,      // the key is left out
};

// The most items a list or map read through a table may hold: a field's value, a list's or map's
// items at any depth, a list or map read whole. A body of a hundred thousand keys is refused
// before any of them is read. A field whose data runs longer (hours of transcribed words) names
// its own bound with `up_to`.
inline constexpr std::size_t kMaxItems = 10'000;

struct Field {
  std::string_view name = {};
  Presence presence = Presence::required;
  Empty empty = Empty::null;
  bool may_be_empty = false;  // the member can hold no value (std::optional, a pointer)
  // Reads the value into the record's member; null for a field that is only written.
  Read<void> (*read)(const Json& value, void* record) = nullptr;
  // Writes the member's value into `out` and answers true, or answers false when it holds none.
  // Null for a field that is only read.
  bool (*write)(const void* record, OrderedJson& out) = nullptr;
  TypeOf type = nullptr;  // the value's type (inside the optional, for an optional member)
  // Appends the member's JSON text (see `write_text`) and answers true, or answers false,
  // having appended nothing, when it holds no value. Set for members that hold free JSON,
  // records, lists or maps, so that a document inside a record goes out straight from its value;
  // null for a plain value, whose text is that of what `write` makes.
  bool (*write_text)(const void* record, TextWriter& out) = nullptr;
  // The most items the value may hold when it is a list or a map; nested ones get `kMaxItems`.
  std::size_t max_items = kMaxItems;

  // The same field with a bound of its own for its list or map.
  constexpr Field up_to(std::size_t items) const {
    Field field = *this;
    field.max_items = items;
    return field;
  }
};

// Whether a record is also read from the list of its values in field order (the edit list's
// records and the proxy metadata accept both forms).
enum class Form { object = 1, object_or_list };

struct Table {
  std::string_view name;  // "Range": in refusals ("expected struct Range") and in the typings
  std::span<const Field> fields = {};
  Form form = Form::object;
};

template <typename R>
concept Record = requires {
  { R::fields() } -> std::same_as<const Table&>;
};

namespace detail {

template <typename T>
struct Optional : std::false_type {
  using type = T;
};
template <typename T>
struct Optional<std::optional<T>> : std::true_type {
  using type = T;
};

template <typename T>
struct List : std::false_type {};
template <typename T, typename A>
struct List<std::vector<T, A>> : std::true_type {
  using item = T;
};
template <typename T, std::size_t N>
struct List<std::array<T, N>> : std::true_type {
  using item = T;
};

template <typename T>
struct Vector : std::false_type {};
template <typename T, typename A>
struct Vector<std::vector<T, A>> : std::true_type {
  using item = T;
};

template <typename T>
struct TextMap : std::false_type {};
template <typename T, typename C, typename A>
struct TextMap<std::map<std::string, T, C, A>> : std::true_type {
  using item = T;
};

template <typename T>
inline constexpr bool is_text =
    std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view> ||
    std::is_same_v<T, const char*> || std::is_same_v<T, std::filesystem::path>;

template <typename T>
inline constexpr bool is_free_json = std::is_same_v<T, Json> || std::is_same_v<T, OrderedJson>;

// A pointer that stands for an optional value (a text pointer is a text).
template <typename T>
inline constexpr bool is_reference = std::is_pointer_v<T> && !std::is_same_v<T, const char*>;

// What a member holds when it holds a value: inside an optional, behind a pointer.
template <typename T>
struct Inner {
  using type = T;
};
template <typename T>
struct Inner<std::optional<T>> {
  using type = T;
};
template <typename T>
requires is_reference<T*>
struct Inner<T*> {
  using type = std::remove_const_t<T>;
};

template <typename T>
inline constexpr bool may_be_empty =
    Optional<T>::value || is_reference<T> || std::is_same_v<T, const char*>;

template <typename>
struct MemberOf;
template <typename R, typename M>
struct MemberOf<M R::*> {
  using record = R;
  using type = M;
};

template <typename>
struct GetterOf;
template <typename R, typename T>
struct GetterOf<T (*)(const R&)> {
  using record = R;
  using type = T;
};

template <typename>
inline constexpr bool always_false = false;

}  // namespace detail

template <auto Member>
using RecordOf = typename detail::MemberOf<decltype(Member)>::record;
template <auto Member>
using MemberType = typename detail::MemberOf<decltype(Member)>::type;
// The type of the value a member holds (inside its optional).
template <auto Member>
using ValueOf = typename detail::Inner<MemberType<Member>>::type;

// ---------------------------------------------------------------------------------------------
// Types for the typings.

template <typename T>
Type type_of() {
  using V = std::remove_cvref_t<T>;
  if constexpr (detail::Optional<V>::value || detail::is_reference<V>) {
    Type type = type_of<typename detail::Inner<V>::type>();
    type.nullable = true;
    return type;
  } else if constexpr (std::is_void_v<V> || std::is_same_v<V, std::nullptr_t>) {
    return {.kind = Kind::null};
  } else if constexpr (std::is_same_v<V, Bytes>) {
    return {.kind = Kind::bytes};
  } else if constexpr (detail::is_text<V>) {
    return {.kind = Kind::string};
  } else if constexpr (std::is_same_v<V, bool>) {
    return {.kind = Kind::boolean};
  } else if constexpr (std::is_integral_v<V>) {
    return {.kind = Kind::number,
            .numeric = std::is_signed_v<V> ? Numeric::integer : Numeric::natural};
  } else if constexpr (std::is_arithmetic_v<V>) {
    return {.kind = Kind::number};
  } else if constexpr (detail::List<V>::value) {
    return {.kind = Kind::list, .item = &type_of<typename detail::List<V>::item>};
  } else if constexpr (detail::TextMap<V>::value) {
    return {.kind = Kind::map, .item = &type_of<typename detail::TextMap<V>::item>};
  } else if constexpr (Record<V>) {
    return {.kind = Kind::record, .table = &V::fields};
  } else if constexpr (Worded<V>) {
    return {.kind = Kind::words, .words = record_words(V{}).list};
  } else {
    return {};
  }
}

// Whether the type holds a record somewhere (itself, its items).
bool holds_record(const Type& type);

// The same of a C++ type, at compile time: a record, or an optional, pointer or list of them.
template <typename T>
constexpr bool holds_record() {
  using V = std::remove_cvref_t<T>;
  if constexpr (Record<V>) {
    return true;
  } else if constexpr (detail::Optional<V>::value || detail::is_reference<V>) {
    return holds_record<typename detail::Inner<V>::type>();
  } else if constexpr (detail::List<V>::value) {
    return holds_record<typename detail::List<V>::item>();
  } else {
    return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Reading.

// The readers of plain values, in json_reader's wording: "a string", "a boolean", "f64", "u32",
// "u64", "i32".
Read<std::string> read_string(const Json& value);
// A text that names something (a file, an id): U+0000 in it is refused, since the system calls
// would cut it there.
Read<std::string> read_path(const Json& value);
Read<bool> read_bool(const Json& value);
Read<double> read_number(const Json& value);
// A value built in code (not parsed) may hold a non-negative integer as signed: both read.
Read<std::uint32_t> read_u32(const Json& value);
Read<std::uint64_t> read_u64(const Json& value);
Read<std::int32_t> read_i32(const Json& value);
// Any value, as it is.
Read<Json> read_free(const Json& value);
// "one of `a`, `b`, `c`", "`a` or `b`" or "`a`": how a refusal lists a choice's words.
std::string expected_words(std::span<const std::string_view> words);
// The position of `text` among `words`, or "unknown variant `x`, expected one of `a`, `b`, `c`".
Read<std::size_t> word_index(std::string_view text, std::span<const std::string_view> words);
// The same of a JSON string; anything else is "invalid type: ..., expected a string".
Read<std::size_t> read_word_index(const Json& value, std::span<const std::string_view> words);

// The generic loops (record.cpp). `read_each` and `read_members` refuse more than `kMaxItems`
// items, or the bound of the field being read when they read that field's own value.
Read<void> read_fields(const Json& value, const Table& table, void* record);
Read<void> read_each(const Json& list, void* out, Read<void> (*add)(const Json& item, void* out));
// The same over the members of an object, each with its key.
Read<void> read_members(const Json& object, void* out,
                        Read<void> (*add)(const std::string& key, const Json& item, void* out));
// Parses `text` (nesting capped, as core::parse_json) and reads it with `read`; a key given
// twice anywhere is refused with its place ("ranges[1]: duplicate field `end`").
Read<void> read_parsed(std::string_view text, void* out,
                       Read<void> (*read)(const Json& value, void* out));

template <typename T>
Read<T> read_value(const Json& value);

template <Record R>
Read<R> read(const Json& value) {
  R record{};
  if (auto fields = read_fields(value, R::fields(), &record); !fields) {
    return std::unexpected(std::move(fields.error()));
  }
  return record;
}

template <Worded E>
Read<E> read_word(const Json& value) {
  const Words words = record_words(E{});
  auto index = read_word_index(value, words.list);
  if (!index) {
    return std::unexpected(std::move(index.error()));
  }
  return static_cast<E>(static_cast<int>(*index) + words.first);
}

template <typename T, auto Reader>
Read<void> add_read_item(const Json& item, void* out) {
  auto read = Reader(item);
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  static_cast<std::vector<T>*>(out)->push_back(std::move(*read));
  return {};
}

// A list whose items `Reader` reads; an item's refusal is placed under its index ("[2]").
template <typename T, auto Reader = &read_value<T>>
Read<std::vector<T>> list_of(const Json& value) {
  std::vector<T> out;
  if (auto each = read_each(value, &out, &add_read_item<T, Reader>); !each) {
    return std::unexpected(std::move(each.error()));
  }
  return out;
}

template <typename T, auto Reader>
Read<void> add_read_member(const std::string& key, const Json& item, void* out) {
  auto read = Reader(item);
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  static_cast<std::map<std::string, T>*>(out)->insert_or_assign(key, std::move(*read));
  return {};
}

// An object whose values `Reader` reads, by their keys (a map's members); a value's refusal is
// placed under its key.
template <typename T, auto Reader = &read_value<T>>
Read<std::map<std::string, T>> map_of(const Json& value) {
  std::map<std::string, T> out;
  if (auto each = read_members(value, &out, &add_read_member<T, Reader>); !each) {
    return std::unexpected(std::move(each.error()));
  }
  return out;
}

// The reader a member's type implies: texts, booleans, f64, u32, u64, i32, lists, records,
// worded enumerations and free JSON.
template <typename T>
Read<T> read_value(const Json& value) {
  if constexpr (std::is_same_v<T, std::string>) {
    return read_string(value);
  } else if constexpr (std::is_same_v<T, bool>) {
    return read_bool(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return read_number(value);
  } else if constexpr (std::is_same_v<T, std::uint32_t>) {
    return read_u32(value);
  } else if constexpr (std::is_same_v<T, std::uint64_t>) {
    return read_u64(value);
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return read_i32(value);
  } else if constexpr (std::is_same_v<T, Json>) {
    return read_free(value);
  } else if constexpr (detail::Vector<T>::value) {
    return list_of<typename detail::Vector<T>::item>(value);
  } else if constexpr (detail::TextMap<T>::value) {
    static_assert(std::is_same_v<T, std::map<std::string, typename detail::TextMap<T>::item>>,
                  "a map of texts in their plain order");
    return map_of<typename detail::TextMap<T>::item>(value);
  } else if constexpr (Record<T>) {
    return read<T>(value);
  } else if constexpr (Worded<T>) {
    return read_word<T>(value);
  } else {
    static_assert(detail::always_false<T>, "no reader for this type: give the field one");
  }
}

// The value when it reads as a T, else none: for a member of a file another program or a person
// writes, where a value of another type counts as absent rather than refusing the record.
template <typename T>
Read<std::optional<T>> read_or_none(const Json& value) {
  auto read = read_value<T>(value);
  if (!read) {
    return std::nullopt;
  }
  return std::optional<T>(std::move(*read));
}

template <typename T>
Read<void> read_into_value(const Json& value, void* out) {
  auto read = read_value<T>(value);
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  *static_cast<T*>(out) = std::move(*read);
  return {};
}

// A value of type T from a whole JSON text, a key given twice refused.
template <typename T>
Read<T> read_text(std::string_view text) {
  T out{};
  if (auto read = read_parsed(text, &out, &read_into_value<T>); !read) {
    return std::unexpected(std::move(read.error()));
  }
  return out;
}

// The reader's message as a plain text: "ranges[2]: missing field `end`".
template <typename T>
std::expected<T, std::string> message_of(Read<T> read) {
  if (!read) {
    return std::unexpected(read.error().message());
  }
  return std::move(*read);
}

// ---------------------------------------------------------------------------------------------
// Writing.

void write_null(OrderedJson& out);
void write_string(OrderedJson& out, std::string_view text);
void write_bool(OrderedJson& out, bool value);
void write_signed(OrderedJson& out, std::int64_t value);
void write_unsigned(OrderedJson& out, std::uint64_t value);
void write_double(OrderedJson& out, double value);
void write_free(OrderedJson& out, const Json& value);
void write_free(OrderedJson& out, const OrderedJson& value);
// `out` becomes an empty list, or an empty object; `add_item` and `add_member` answer the new
// (null) slot.
void start_list(OrderedJson& out);
OrderedJson& add_item(OrderedJson& list);
void start_object(OrderedJson& out);
OrderedJson& add_member(OrderedJson& object, std::string_view key);
// An object of the fields that write, in table order.
void write_fields(const Table& table, const void* record, OrderedJson& out);

// Writes `value` into `out`; false (and `out` untouched) when it holds no value.
template <typename T>
bool write_value(OrderedJson& out, const T& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (detail::Optional<V>::value || detail::is_reference<V>) {
    if (!value) {
      return false;
    }
    write_value(out, *value);
  } else if constexpr (std::is_same_v<V, const char*>) {
    if (value == nullptr) {
      return false;
    }
    write_string(out, value);
  } else if constexpr (std::is_same_v<V, std::filesystem::path>) {
    write_string(out, value.string());
  } else if constexpr (detail::is_text<V>) {
    write_string(out, value);
  } else if constexpr (std::is_same_v<V, bool>) {
    write_bool(out, value);
  } else if constexpr (std::is_integral_v<V> && std::is_signed_v<V>) {
    write_signed(out, value);
  } else if constexpr (std::is_integral_v<V>) {
    write_unsigned(out, value);
  } else if constexpr (std::is_floating_point_v<V>) {
    write_double(out, value);
  } else if constexpr (detail::List<V>::value) {
    start_list(out);
    for (const auto& item : value) {
      write_value(add_item(out), item);
    }
  } else if constexpr (detail::TextMap<V>::value) {
    start_object(out);
    for (const auto& [key, item] : value) {
      write_value(add_member(out, key), item);
    }
  } else if constexpr (Record<V>) {
    write_fields(V::fields(), &value, out);
  } else if constexpr (Worded<V>) {
    const Words words = record_words(value);
    write_string(out, words.list[static_cast<std::size_t>(static_cast<int>(value) - words.first)]);
  } else if constexpr (detail::is_free_json<V>) {
    write_free(out, value);
  } else {
    static_assert(detail::always_false<V>, "no JSON form for this type");
  }
  return true;
}

// The JSON form of a record, or of a list or optional of them. `J` only defers the (incomplete)
// JSON type to the caller's file.
template <typename T, typename J = OrderedJson>
J write(const T& value) {
  J out;
  if (!write_value(out, value)) {
    write_null(out);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Writing as text.
//
// `write_text(value)` is `write(value).dump()` byte for byte, and `write_text(value, form)` the
// same dump in that form, but the text is written as the values are walked: a member that holds
// free JSON (a stored document) goes out straight from its value rather than first being copied
// into an ordered one, so a reply or a file that carries a large document is written once.

// How `write_text` lays a value out.
struct TextForm {
  int indent = -1;                   // as `dump(indent)`: -1 compact, else spaces per level
  bool replace_invalid = false;      // bytes that are not UTF-8 become U+FFFD instead of throwing
  std::size_t max_bytes = SIZE_MAX;  // a longer text is not made at all
};

// The pieces the templates below are made of (record.cpp).
void text_free(TextWriter& out, const Json& value);
void text_free(TextWriter& out, const OrderedJson& value);
void text_null(TextWriter& out);
// The text of what `write` makes of `value`; false, having appended nothing, when it makes none.
bool text_plain(TextWriter& out, const void* value,
                bool (*write)(OrderedJson& out, const void* value));
void text_open(TextWriter& out, char bracket);         // '[' or '{'
void text_item(TextWriter& out);                       // before each item of a list
void text_key(TextWriter& out, std::string_view key);  // before each member of an object
void text_close(TextWriter& out, char bracket);
void text_fields(TextWriter& out, const Table& table, const void* record);
// Appends `write(out, value)`'s text to `text` in `form`; false (and `text` as it was) when it
// would be longer than `form.max_bytes`. A text that is not UTF-8 throws, as `dump` does, unless
// the form replaces it.
bool write_text_into(std::string& text, const TextForm& form,
                     void (*write)(TextWriter& out, const void* value), const void* value);

template <typename T>
inline constexpr bool written_as_text =
    detail::is_free_json<T> || detail::List<T>::value || detail::TextMap<T>::value || Record<T>;

template <typename V>
bool write_plain(OrderedJson& out, const void* value) {
  return write_value(out, *static_cast<const V*>(value));
}

// Appends the text of `value`; false, having appended nothing, when it holds no value.
template <typename T>
bool write_value_text(TextWriter& out, const T& value) {
  using V = std::remove_cvref_t<T>;
  if constexpr (detail::Optional<V>::value || detail::is_reference<V>) {
    if (!value) {
      return false;
    }
    return write_value_text(out, *value);
  } else if constexpr (detail::is_free_json<V>) {
    text_free(out, value);
  } else if constexpr (detail::List<V>::value) {
    text_open(out, '[');
    for (const auto& item : value) {
      text_item(out);
      if (!write_value_text(out, item)) {
        text_null(out);
      }
    }
    text_close(out, ']');
  } else if constexpr (detail::TextMap<V>::value) {
    text_open(out, '{');
    for (const auto& [key, item] : value) {
      text_key(out, key);
      if (!write_value_text(out, item)) {
        text_null(out);
      }
    }
    text_close(out, '}');
  } else if constexpr (Record<V>) {
    text_fields(out, V::fields(), &value);
  } else {
    return text_plain(out, &value, &write_plain<V>);
  }
  return true;
}

template <typename T>
void write_any_text(TextWriter& out, const void* value) {
  if (!write_value_text(out, *static_cast<const T*>(value))) {
    text_null(out);
  }
}

// The compact text of a record, or of a list or optional of them: `write(value).dump()`.
template <typename T>
std::string write_text(const T& value) {
  std::string text;
  write_text_into(text, {}, &write_any_text<T>, &value);
  return text;
}

// The same, appended to `text`.
template <typename T>
void append_text(std::string& text, const T& value) {
  write_text_into(text, {}, &write_any_text<T>, &value);
}

// The text in `form`; nothing when it would be longer than `form.max_bytes`.
template <typename T>
std::optional<std::string> write_text(const T& value, const TextForm& form) {
  std::string text;
  if (!write_text_into(text, form, &write_any_text<T>, &value)) {
    return std::nullopt;
  }
  return text;
}

// ---------------------------------------------------------------------------------------------
// Field declarations.

template <auto Member, auto Reader>
Read<void> read_into(const Json& value, void* record) {
  auto read = Reader(value);
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  static_cast<RecordOf<Member>*>(record)->*Member = std::move(*read);
  return {};
}

template <auto Member>
bool write_member(const void* record, OrderedJson& out) {
  return write_value(out, static_cast<const RecordOf<Member>*>(record)->*Member);
}

template <auto Getter>
bool write_computed(const void* record, OrderedJson& out) {
  using R = typename detail::GetterOf<decltype(Getter)>::record;
  return write_value(out, Getter(*static_cast<const R*>(record)));
}

template <auto Member>
bool write_member_text(const void* record, TextWriter& out) {
  return write_value_text(out, static_cast<const RecordOf<Member>*>(record)->*Member);
}

template <auto Getter>
bool write_computed_text(const void* record, TextWriter& out) {
  using R = typename detail::GetterOf<decltype(Getter)>::record;
  return write_value_text(out, Getter(*static_cast<const R*>(record)));
}

template <auto Getter>
constexpr auto computed_text_writer() -> bool (*)(const void*, TextWriter&) {
  using T = typename detail::GetterOf<decltype(Getter)>::type;
  if constexpr (written_as_text<typename detail::Inner<std::remove_cvref_t<T>>::type>) {
    return &write_computed_text<Getter>;
  } else {
    return nullptr;
  }
}

// The member's text writer, for the members whose values are not plain.
template <auto Member>
constexpr auto member_text_writer() -> bool (*)(const void*, TextWriter&) {
  if constexpr (written_as_text<ValueOf<Member>>) {
    return &write_member_text<Member>;
  } else {
    return nullptr;
  }
}

// Read when present (a missing key is refused) and always written.
template <auto Member, auto Reader = &read_value<ValueOf<Member>>>
constexpr Field required(std::string_view name) {
  return {name,
          Presence::required,
          Empty::null,
          detail::may_be_empty<MemberType<Member>>,
          &read_into<Member, Reader>,
          &write_member<Member>,
          &type_of<ValueOf<Member>>,
          member_text_writer<Member>()};
}

// Missing or null read as none; none is written as `empty` says.
template <auto Member, auto Reader = &read_value<ValueOf<Member>>>
constexpr Field optional(std::string_view name, Empty empty = Empty::null) {
  return {name,
          Presence::optional,
          empty,
          detail::may_be_empty<MemberType<Member>>,
          &read_into<Member, Reader>,
          &write_member<Member>,
          &type_of<ValueOf<Member>>,
          member_text_writer<Member>()};
}

// Missing keeps the member's default; always written.
template <auto Member, auto Reader = &read_value<ValueOf<Member>>>
constexpr Field defaulted(std::string_view name) {
  return {name,
          Presence::defaulted,
          Empty::null,
          detail::may_be_empty<MemberType<Member>>,
          &read_into<Member, Reader>,
          &write_member<Member>,
          &type_of<ValueOf<Member>>,
          member_text_writer<Member>()};
}

// Only written (a reply's member); none is written as `empty` says.
template <auto Member>
constexpr Field written(std::string_view name, Empty empty = Empty::null) {
  return {name,
          Presence::required,
          empty,
          detail::may_be_empty<MemberType<Member>>,
          nullptr,
          &write_member<Member>,
          &type_of<ValueOf<Member>>,
          member_text_writer<Member>()};
}

// Only written, from `Getter(record)`: a value the reply shows that the record does not hold as
// a member (a constant, a flag derived from another member).
template <auto Getter>
constexpr Field computed(std::string_view name, Empty empty = Empty::null) {
  using T = typename detail::GetterOf<decltype(Getter)>::type;
  return {name,
          Presence::required,
          empty,
          detail::may_be_empty<T>,
          nullptr,
          &write_computed<Getter>,
          &type_of<typename detail::Inner<T>::type>,
          computed_text_writer<Getter>()};
}

}  // namespace zorvik::core::record
