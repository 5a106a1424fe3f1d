// The texts with which the agent's request readers refuse a JSON value, in the usual reader
// wording ("invalid type: null, expected a string", "missing field `messages`").
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>

namespace zorvik::ai::detail {

// How a value is named in an invalid-type text: null, boolean `true`, integer `5`, floating
// point `1.5`, string "x", sequence, map.
std::string describe_json_value(const nlohmann::json& value);

// "invalid type: <value>, expected <expected>".
std::string invalid_type_text(const nlohmann::json& value, std::string_view expected);

// "missing field `<name>`".
std::string missing_field_text(std::string_view name);

}  // namespace zorvik::ai::detail
