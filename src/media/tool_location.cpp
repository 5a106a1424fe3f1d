#include "media/tool_location.hpp"

#include "core/env.hpp"
#include "media/ffmpeg_error.hpp"

#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <system_error>

namespace zorvik::media {
namespace {

// A regular file we may execute; a folder or a plain data file of that name does not count.
bool is_executable_file(const std::filesystem::path& candidate) {
  struct stat info {};
  return ::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(candidate.c_str(), X_OK) == 0;
}

std::optional<ToolLocation> look_in(const std::filesystem::path& folder, std::string_view tool,
                                    ToolSource source) {
  auto candidate = folder / tool;
  if (!is_executable_file(candidate)) {
    return std::nullopt;
  }
  return ToolLocation{std::move(candidate), source};
}

}  // namespace

std::string_view tool_source_name(ToolSource source) {
  switch (source) {
    case ToolSource::env:
      return "env";
    case ToolSource::sidecar:
      return "sidecar";
    case ToolSource::path:
      return "path";
  }
  return "path";
}

nlohmann::ordered_json to_json(const ToolLocation& location) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["path"] = location.path.string();
  json["source"] = tool_source_name(location.source);
  return json;
}

std::optional<ToolLocation> find_tool(std::string_view tool,
                                      const std::optional<std::filesystem::path>& override_folder,
                                      const std::optional<std::filesystem::path>& executable_dir,
                                      std::optional<std::string_view> search_list) {
  if (tool.empty() || tool.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  if (override_folder) {
    if (auto found = look_in(*override_folder, tool, ToolSource::env)) {
      return found;
    }
  }
  if (executable_dir) {
    if (auto found = look_in(*executable_dir, tool, ToolSource::sidecar)) {
      return found;
    }
  }
  if (search_list) {
    std::string_view rest = *search_list;
    while (true) {
      const auto colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      const std::filesystem::path folder =
          entry.empty() ? std::filesystem::path(".") : std::filesystem::path(entry);
      if (auto found = look_in(folder, tool, ToolSource::path)) {
        return found;
      }
      if (colon == std::string_view::npos) {
        break;
      }
      rest.remove_prefix(colon + 1);
    }
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> executable_folder() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || !self.has_parent_path()) {
    return std::nullopt;
  }
  return self.parent_path();
}

std::optional<ToolLocation> locate_ffmpeg_tool(std::string_view tool) {
  std::optional<std::filesystem::path> override_folder;
  if (auto value = core::env_override("FFMPEG_DIR")) {
    override_folder = std::filesystem::path(*value);
  }
  if (auto found = find_tool(tool, override_folder, executable_folder(), std::nullopt)) {
    return found;
  }
  const char* path_value = std::getenv("PATH");
  if (path_value == nullptr) {
    return std::nullopt;
  }
  return find_tool(tool, std::nullopt, std::nullopt, std::string_view(path_value));
}

std::optional<ToolLocation> ffmpeg_location() {
  // A function-local static is the once-only cell: concurrent first callers wait for the one
  // look-up, and "not found" is kept like any other answer.
  static const std::optional<ToolLocation> location = locate_ffmpeg_tool("ffmpeg");
  return location;
}

std::optional<ToolLocation> ffprobe_location() {
  static const std::optional<ToolLocation> location = locate_ffmpeg_tool("ffprobe");
  return location;
}

core::Result<std::filesystem::path> ffmpeg_path() {
  if (auto location = ffmpeg_location()) {
    return location->path;
  }
  return std::unexpected(ffmpeg_missing_error("ffmpeg"));
}

core::Result<std::filesystem::path> ffprobe_path() {
  if (auto location = ffprobe_location()) {
    return location->path;
  }
  return std::unexpected(ffmpeg_missing_error("ffprobe"));
}

}  // namespace zorvik::media
