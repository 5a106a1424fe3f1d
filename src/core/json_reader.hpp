// The one way to read a JSON record that came from the page or from a file, with errors as
// values: a refusal that names the place where it happened ("messages[1].role: ..."), readers of
// the plain JSON kinds and of lists, and the refusal texts in the usual reader wording
// ("invalid type: null, expected a string", "missing field `messages`"). A record's reader is
// built from these: each field read in turn, a refusal placed under the field's name.
#pragma once

#include "core/json_fault.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::core::json_reader {

// How a value is named in an invalid-type text: null, boolean `true`, integer `5`, floating
// point `1.5`, string "x", sequence, map.
std::string describe_json_value(const nlohmann::json& value);

// "invalid type: <value>, expected <expected>".
std::string invalid_type_text(const nlohmann::json& value, std::string_view expected);

// "missing field `<name>`".
std::string missing_field_text(std::string_view name);

Read<std::string> read_string(const nlohmann::json& value);
// A string that names a file: U+0000 in it is refused, since the system calls would cut it there.
Read<std::string> read_path(const nlohmann::json& value);
Read<bool> read_bool(const nlohmann::json& value);

// A JSON integer that fits T; `type_name` ("u32", "u64") names T in the refusal.
template <typename T>
Read<T> read_unsigned(const nlohmann::json& value, std::string_view type_name) {
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= std::numeric_limits<T>::max()) {
      return static_cast<T>(number);
    }
    return fault(fmt::format("invalid value: integer `{}`, expected {}", number, type_name));
  }
  if (value.is_number_integer()) {
    return fault(fmt::format("invalid value: integer `{}`, expected {}", value.get<std::int64_t>(),
                             type_name));
  }
  return fault(invalid_type_text(value, type_name));
}

// An array whose items `reader` reads; an item's refusal is placed under its index ("[2]").
template <typename T, typename Reader>
Read<std::vector<T>> read_list(const nlohmann::json& value, Reader reader) {
  if (!value.is_array()) {
    return fault(invalid_type_text(value, "a sequence"));
  }
  std::vector<T> out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    auto item = reader(value[i]);
    if (!item) {
      return std::unexpected(under(fmt::format("[{}]", i), std::move(item.error())));
    }
    out.push_back(std::move(*item));
  }
  return out;
}

}  // namespace zorvik::core::json_reader
