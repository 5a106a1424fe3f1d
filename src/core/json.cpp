#include "core/json.hpp"

#include <set>
#include <vector>

namespace zorvik::core {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

template <typename Json>
std::expected<Json, std::string> parse_with(std::string_view text, JsonParseOptions options) {
  if (text.starts_with(kBom)) {
    if (options.refuse_bom) {
      return std::unexpected("the text starts with a UTF-8 byte-order mark");
    }
    text.remove_prefix(kBom.size());
  }
  // One set of seen keys per open object, so that a key repeated in the same object is found.
  std::vector<std::set<std::string>> seen;
  std::string duplicate;
  auto callback = [&](int /*depth*/, nlohmann::json::parse_event_t event, Json& parsed) {
    using Event = nlohmann::json::parse_event_t;
    switch (event) {
      case Event::object_start:
        seen.emplace_back();
        break;
      case Event::object_end:
        seen.pop_back();
        break;
      case Event::key:
        if (!seen.back().insert(parsed.template get<std::string>()).second && duplicate.empty()) {
          duplicate = parsed.template get<std::string>();
        }
        break;
      default:
        break;
    }
    return true;
  };
  try {
    Json value = options.refuse_duplicate_keys ? Json::parse(text, callback) : Json::parse(text);
    if (!duplicate.empty()) {
      return std::unexpected("duplicate field `" + duplicate + "`");
    }
    return value;
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(std::string(error.what()));
  }
}

}  // namespace

std::expected<nlohmann::json, std::string> parse_json(std::string_view text,
                                                      JsonParseOptions options) {
  return parse_with<nlohmann::json>(text, options);
}

std::expected<nlohmann::ordered_json, std::string> parse_ordered_json(std::string_view text,
                                                                      JsonParseOptions options) {
  return parse_with<nlohmann::ordered_json>(text, options);
}

}  // namespace zorvik::core
