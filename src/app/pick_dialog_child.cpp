#include "app/pick_dialog_child.hpp"

#include "core/json.hpp"
#include "core/utf8.hpp"
#include "shell/file_dialog.hpp"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <limits>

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

std::string read_all_input() {
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t read = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (read < 0 && errno == EINTR)
      continue;
    if (read <= 0)
      break;  // a read failure keeps what was read so far
    text.append(buffer, static_cast<std::size_t>(read));
  }
  return text;
}

bool write_all(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR)
      continue;
    if (written <= 0)
      return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

std::expected<PickOptions, std::string> parse_pick_options(std::string_view text) {
  auto parsed = core::parse_json(text, {.refuse_duplicate_keys = true, .refuse_bom = true});
  if (!parsed) {
    return std::unexpected(parsed.error());
  }
  const nlohmann::json& json = *parsed;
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

std::string pick_reply_line(const std::optional<std::vector<std::string>>& paths) {
  nlohmann::json reply = nlohmann::json::object();
  reply["paths"] = paths ? nlohmann::json(*paths) : nlohmann::json(nullptr);
  return reply.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

int run_dialog_child() {
  std::string text = read_all_input();
  if (!core::is_valid_utf8(text)) {
    text.clear();
  }
  const auto options = parse_pick_options(text);
  if (!options) {
    return kUnreadableRequestStatus;
  }
  std::optional<std::vector<std::string>> paths;
  // No display: the dialog cannot be shown, which counts as a cancelled one.
  if (gtk_init_check(nullptr, nullptr)) {
    shell::FileDialogRequest request;
    request.save = options->kind == "save";
    request.directory = options->directory;
    request.multiple = options->multiple;
    request.title = options->title;
    if (request.save) {
      request.default_path = options->default_path;
    }
    for (const auto& filter : options->filters) {
      request.filters.push_back(shell::FileFilter{filter.name, filter.extensions});
    }
    // FIXME: `owner` names a Windows window handle; on X11 the dialog opens without an owner
    // until the application passes its own window id.
    paths = shell::run_file_dialog(request);
  }
  return write_all(pick_reply_line(paths)) ? 0 : kReplyNotWrittenStatus;
}

}  // namespace zorvik::app
