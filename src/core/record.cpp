#include "core/record.hpp"

#include "core/json.hpp"
#include "core/json_reader.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace zorvik::core::record {
namespace {

using json_reader::fault;
using json_reader::invalid_type_text;
using json_reader::missing_field_text;
using json_reader::under;

Read<void> read_field(const Field& field, const Json& value, void* record) {
  if (field.presence == Presence::optional && value.is_null()) {
    return {};  // not given; the member stays empty
  }
  if (auto read = field.read(value, record); !read) {
    return std::unexpected(under(field.name, std::move(read.error())));
  }
  return {};
}

// The list form: the values of the fields that read, in table order; the trailing ones that
// are not required may be left out.
Read<void> read_field_list(const Json& value, const Table& table, void* record) {
  std::size_t count = 0;
  for (const Field& field : table.fields) {
    count += field.read != nullptr ? 1 : 0;
  }
  const auto length_fault = [&] {
    return fault(fmt::format("invalid length {}, expected struct {} with {} elements", value.size(),
                             table.name, count));
  };
  if (value.size() > count) {
    return length_fault();
  }
  std::size_t at = 0;
  for (const Field& field : table.fields) {
    if (field.read == nullptr) {
      continue;
    }
    if (at >= value.size()) {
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
      place += (place.empty() ? "" : ".") + object.token(i);
    }
  }
  return place;
}

}  // namespace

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

Read<double> read_number(const Json& value) {
  if (value.is_number()) {
    return value.get<double>();
  }
  return fault(invalid_type_text(value, "f64"));
}

Read<std::uint32_t> read_u32(const Json& value) {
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
  return word_index(value.get_ref<const std::string&>(), words);
}

Read<std::size_t> word_index(std::string_view text, std::span<const std::string_view> words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == text) {
      return i;
    }
  }
  return fault(fmt::format("unknown variant `{}`, expected {}", text, expected_words(words)));
}

Read<void> read_fields(const Json& value, const Table& table, void* record) {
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
  if (!list.is_array()) {
    return fault(invalid_type_text(list, "a sequence"));
  }
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (auto item = add(list[i], out); !item) {
      return std::unexpected(under(fmt::format("[{}]", i), std::move(item.error())));
    }
  }
  return {};
}

Read<void> read_parsed(std::string_view text, void* out,
                       Read<void> (*read)(const Json& value, void* out)) {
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

OrderedJson& add_item(OrderedJson& list) {
  list.push_back(nullptr);
  return list.back();
}

void start_object(OrderedJson& out) {
  out = OrderedJson::object();
}

OrderedJson& add_member(OrderedJson& object, std::string_view key) {
  return object[std::string(key)];
}

void write_fields(const Table& table, const void* record, OrderedJson& out) {
  start_object(out);
  for (const Field& field : table.fields) {
    if (field.write == nullptr) {
      continue;
    }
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

}  // namespace zorvik::core::record
