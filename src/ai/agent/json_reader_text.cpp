/*
 * Builds the refusal texts for JSON values of the wrong type and for missing fields. The
 * invalid-type text gets its first half from describe_json_value, so the naming of values is
 * decided in one place.
 */
#include "ai/agent/json_reader_text.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace zorvik::ai::detail {

std::string describe_json_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      // `dump` writes signed and unsigned integers alike, so both cases share this line.
      return fmt::format("integer `{}`", value.dump());
    case nlohmann::json::value_t::number_float:
      return fmt::format("floating point `{}`", value.dump());
    case nlohmann::json::value_t::string:
      // `dump` adds the quotes itself and escapes what is inside.
      return fmt::format("string {}", value.dump());
    case nlohmann::json::value_t::array:
      return "sequence";
    default:
      return "map";
  }
}

std::string invalid_type_text(const nlohmann::json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_json_value(value), expected);
}

std::string missing_field_text(std::string_view name) {
  return fmt::format("missing field `{}`", name);
}

}  // namespace zorvik::ai::detail
