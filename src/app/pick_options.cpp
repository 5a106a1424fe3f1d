#include "app/pick_options.hpp"

#include "core/json.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <tuple>

namespace zorvik::app {
namespace {

template <typename T>
std::expected<void, std::string> read_member(const nlohmann::json& object, const char* key,
                                             T& out) {
  const auto found = object.find(key);
  if (found == object.end()) {
    return {};
  }
  try {
    out = found->get<T>();
  } catch (const nlohmann::json::exception& error) {
    return std::unexpected(std::string(key) + ": " + error.what());
  }
  return {};
}

// Null and absent both leave the value unset.
template <typename T>
std::expected<void, std::string> read_member(const nlohmann::json& object, const char* key,
                                             std::optional<T>& out) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    return {};
  }
  T value{};
  if (auto read = read_member(object, key, value); !read) {
    return read;
  }
  out = std::move(value);
  return {};
}

// A strict reader: nlohmann would turn 1 into true or 1.5 into 1; the record wants the type.
bool matches(const nlohmann::json& value, const char* type) {
  const std::string_view wanted = type;
  if (wanted == "text")
    return value.is_string();
  if (wanted == "bool")
    return value.is_boolean();
  if (wanted == "int")  // signed 64-bit: a larger unsigned number does not fit
    return value.is_number_integer() &&
           !(value.is_number_unsigned() &&
             value.get<std::uint64_t>() >
                 static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
  if (wanted == "list")
    return value.is_array();
  return false;
}

std::expected<void, std::string> check(const nlohmann::json& object, const char* key,
                                       const char* type, bool nullable) {
  const auto found = object.find(key);
  if (found == object.end() || (nullable && found->is_null()) || matches(*found, type)) {
    return {};
  }
  return std::unexpected(std::string("`") + key + "` has the wrong type");
}

}  // namespace

std::expected<PickOptions, std::string> parse_pick_options(std::string_view text) {
  auto parsed = core::parse_json(text, {.refuse_duplicate_keys = true, .refuse_bom = true});
  if (!parsed) {
    return std::unexpected(parsed.error());
  }
  return pick_options_from_json(*parsed);
}

std::expected<PickOptions, std::string> pick_options_from_json(const nlohmann::json& json) {
  if (!json.is_object()) {
    return std::unexpected(std::string("the request is not a JSON object"));
  }
  for (const auto& [key, type, nullable] :
       {std::tuple{"kind", "text", false}, std::tuple{"title", "text", true},
        std::tuple{"multiple", "bool", false}, std::tuple{"directory", "bool", false},
        std::tuple{"filters", "list", false}, std::tuple{"defaultPath", "text", true},
        std::tuple{"owner", "int", true}}) {
    if (auto checked = check(json, key, type, nullable); !checked) {
      return std::unexpected(checked.error());
    }
  }
  PickOptions options;
  if (auto read = read_member(json, "kind", options.kind); !read)
    return std::unexpected(read.error());
  if (auto read = read_member(json, "title", options.title); !read)
    return std::unexpected(read.error());
  if (auto read = read_member(json, "multiple", options.multiple); !read)
    return std::unexpected(read.error());
  if (auto read = read_member(json, "directory", options.directory); !read)
    return std::unexpected(read.error());
  if (auto read = read_member(json, "defaultPath", options.default_path); !read)
    return std::unexpected(read.error());
  if (auto read = read_member(json, "owner", options.owner); !read)
    return std::unexpected(read.error());
  if (const auto filters = json.find("filters"); filters != json.end()) {
    for (const auto& entry : *filters) {
      if (!entry.is_object()) {
        return std::unexpected(std::string("a filter is not an object"));
      }
      if (auto checked = check(entry, "name", "text", false); !checked)
        return std::unexpected(checked.error());
      if (auto checked = check(entry, "extensions", "list", false); !checked)
        return std::unexpected(checked.error());
      PickFilter filter;
      if (auto read = read_member(entry, "name", filter.name); !read)
        return std::unexpected(read.error());
      if (auto read = read_member(entry, "extensions", filter.extensions); !read)
        return std::unexpected(read.error());
      options.filters.push_back(std::move(filter));
    }
  }
  return options;
}

std::string pick_request_line(const PickOptions& options) {
  nlohmann::ordered_json request;
  request["kind"] = options.kind;
  request["title"] = options.title ? nlohmann::ordered_json(*options.title) : nullptr;
  request["multiple"] = options.multiple;
  request["directory"] = options.directory;
  request["filters"] = nlohmann::ordered_json::array();
  for (const auto& filter : options.filters) {
    nlohmann::ordered_json entry;
    entry["name"] = filter.name;
    entry["extensions"] = filter.extensions;
    request["filters"].push_back(std::move(entry));
  }
  request["defaultPath"] =
      options.default_path ? nlohmann::ordered_json(*options.default_path) : nullptr;
  request["owner"] = options.owner ? nlohmann::ordered_json(*options.owner) : nullptr;
  return request.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::expected<std::optional<std::vector<std::string>>, std::string> parse_pick_reply(
    std::string_view text) {
  auto parsed = core::parse_json(text);
  if (!parsed) {
    return std::unexpected(parsed.error());
  }
  if (!parsed->is_object()) {
    return std::unexpected(std::string("the reply is not a JSON object"));
  }
  const auto paths = parsed->find("paths");
  if (paths == parsed->end() || paths->is_null()) {
    return std::nullopt;
  }
  if (!paths->is_array()) {
    return std::unexpected(std::string("`paths` is not a list"));
  }
  std::vector<std::string> out;
  for (const auto& path : *paths) {
    if (!path.is_string()) {
      return std::unexpected(std::string("a path is not a text"));
    }
    out.push_back(path.get<std::string>());
  }
  return out;
}

}  // namespace zorvik::app
