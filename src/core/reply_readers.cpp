/*
 * Turns parsed JSON members into plain values, choosing by the kind nlohmann reports, with 0,
 * false, an empty string or nullopt where the kind does not fit. The readers share no state;
 * read_given_count builds on read_count. parse_body supplies the parsed value that read_reply
 * hands to the record tables.
 */
#include "core/reply_readers.hpp"

#include "core/json.hpp"

#include <cmath>
#include <limits>

namespace zorvik::core::reply {

core::record::Read<std::uint64_t> read_count(const nlohmann::json& value) {
  // Comes before the integer test because nlohmann reports unsigned numbers as integers too:
  // 18446744073709551615 read as std::int64_t would come out negative and so count as 0.
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>();
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    return number < 0 ? 0 : static_cast<std::uint64_t>(number);
  }
  if (value.is_number_float()) {
    const double number = std::trunc(value.get<double>());
    // The negated test also catches NaN, and -0.5, which truncates to -0.
    if (!(number > 0)) {
      return 0;
    }
    // The bound is 2^64, the first double past the type's range; casting it or anything larger is
    // undefined.
    if (number >= 18446744073709551616.0) {
      return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(number);
  }
  return 0;
}

core::record::Read<std::optional<std::uint64_t>> read_given_count(const nlohmann::json& value) {
  // The dereference relies on read_count returning a value on every path.
  return std::optional<std::uint64_t>(*read_count(value));
}

core::record::Read<std::optional<std::string>> read_some_text(const nlohmann::json& value) {
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
    return std::nullopt;
  }
  return value.get<std::string>();
}

core::record::Read<std::string> read_text_or_empty(const nlohmann::json& value) {
  return value.is_string() ? value.get<std::string>() : std::string();
}

core::record::Read<std::optional<std::uint64_t>> read_some_unsigned(const nlohmann::json& value) {
  return core::json_non_negative(value);
}

core::record::Read<std::optional<bool>> read_some_bool(const nlohmann::json& value) {
  return value.is_boolean() ? std::optional<bool>(value.get<bool>()) : std::nullopt;
}

core::record::Read<bool> read_flag(const nlohmann::json& value) {
  return value.is_boolean() && value.get<bool>();
}

core::record::Read<std::optional<std::vector<std::string>>> json_text_list(
    const nlohmann::json& value) {
  if (!value.is_array()) {
    return std::nullopt;
  }
  std::vector<std::string> texts;
  for (const auto& item : value) {
    if (item.is_string()) {
      texts.push_back(item.get<std::string>());
    }
  }
  return texts;
}

core::record::Read<std::optional<std::vector<double>>> json_number_list(
    const nlohmann::json& value) {
  if (!value.is_array()) {
    return std::nullopt;
  }
  std::vector<double> numbers;
  numbers.reserve(value.size());
  for (const auto& item : value) {
    if (!item.is_number()) {
      // One odd element voids the list, since skipping it would shift the numbers after it.
      return std::nullopt;
    }
    numbers.push_back(item.get<double>());
  }
  return numbers;
}

std::optional<nlohmann::json> parse_body(std::string_view body) {
  auto parsed = core::parse_json(body);
  if (!parsed) {
    return std::nullopt;
  }
  return std::move(*parsed);
}

}  // namespace zorvik::core::reply
