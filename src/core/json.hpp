// JSON helpers. Generic values are `nlohmann::json`, whose objects keep their keys sorted (byte
// order), so a generic object read and written back comes out sorted. Records with a declared
// field order are written with `nlohmann::ordered_json`.
#pragma once

#include <nlohmann/json.hpp>

#include <expected>
#include <string>
#include <string_view>

namespace zorvik::core {

struct JsonParseOptions {
  bool refuse_duplicate_keys = false;
  bool refuse_bom = false;  // else a leading UTF-8 byte-order mark is skipped
};

// Parses a whole text; the error is a short English description of what is wrong and where.
std::expected<nlohmann::json, std::string> parse_json(std::string_view text,
                                                      JsonParseOptions options = {});
std::expected<nlohmann::ordered_json, std::string> parse_ordered_json(
    std::string_view text, JsonParseOptions options = {});

// Pretty form with two-space indentation and no final newline.
template <typename Json>
std::string to_pretty(const Json& value) {
  return value.dump(2);
}

}  // namespace zorvik::core
