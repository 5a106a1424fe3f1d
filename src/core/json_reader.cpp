/*
 * Turns plain JSON values into C++ ones and words the refusal when the kind is wrong. A reader
 * checks the kind before it calls `get`, so a mismatch comes back as a `Fault` rather than as a
 * library exception. The fault starts without a place; callers such as `read_list` pass it through
 * `under`, which builds the path from the innermost member outwards.
 */
#include "core/json_reader.hpp"

#include "core/utf8.hpp"

namespace zorvik::core::json_reader {

std::string describe_json_value(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>());
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.dump());
    case nlohmann::json::value_t::number_float:
      return fmt::format("floating point `{}`", value.dump());
    case nlohmann::json::value_t::string:
      // `dump` already writes the quotes and escapes, so this text needs no backticks.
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

std::string Fault::message() const {
  return place.empty() ? text : place + ": " + text;
}

std::unexpected<Fault> fault(std::string text) {
  return std::unexpected(Fault{{}, std::move(text)});
}

Fault under(std::string_view member, Fault inner) {
  if (inner.place.empty()) {
    inner.place = std::string(member);
  } else {
    // A dot goes only before a name: `role` under `[1]` gives `[1].role`, and that under
    // `messages` gives `messages[1].role`.
    inner.place =
        fmt::format("{}{}{}", member, inner.place.starts_with('[') ? "" : ".", inner.place);
  }
  return inner;
}

Read<std::string> read_string(const nlohmann::json& value) {
  if (!value.is_string()) {
    return fault(invalid_type_text(value, "a string"));
  }
  return value.get<std::string>();
}

Read<std::string> read_path(const nlohmann::json& value) {
  auto text = read_string(value);
  // A refusal from `read_string` skips this check and is returned unchanged.
  if (text && core::holds_nul(*text)) {
    return fault(std::string(core::kNulRefusal));
  }
  return text;
}

Read<bool> read_bool(const nlohmann::json& value) {
  if (!value.is_boolean()) {
    return fault(invalid_type_text(value, "a boolean"));
  }
  return value.get<bool>();
}

}  // namespace zorvik::core::json_reader
