/*
 * Finds the ffmpeg and ffprobe executables and remembers the answers. A request for a path goes
 * through a cached location to locate_ffmpeg_tool, which gathers the folders from the environment
 * and hands them to find_tool, where the first match wins. find_tool reads no environment itself,
 * so its answer follows from its arguments and the file system. The two tools are cached apart
 * from each other, so one can be found while the other is not.
 */
#include "media/tool_location.hpp"

#include "core/current_executable.hpp"
#include "core/env.hpp"
#include "core/subprocess.hpp"
#include "media/ffmpeg_error.hpp"

#include <array>
#include <string>
#include <system_error>

namespace zorvik::media {
namespace {

// In the order of ToolSource, whose values start at 1; a reordered enum needs the same change
// here.
constexpr std::array<std::string_view, 3> kToolSourceWords = {"env", "sidecar", "path"};

// The tool of that name in `folder`, found by `source`.
std::optional<ToolLocation> look_in(const std::filesystem::path& folder, std::string_view tool,
                                    ToolSource source) {
  auto found = core::find_in_folder(tool, folder);
  if (!found) {
    return std::nullopt;
  }
  return ToolLocation{std::move(*found), source};
}

}  // namespace

std::string_view tool_source_name(ToolSource source) {
  // Subtracting 1 turns the value into an index: sidecar is 2 and gives word 1, "sidecar". A value
  // outside the enum makes at() throw instead of reading past the array.
  return kToolSourceWords.at(static_cast<std::size_t>(source) - 1);
}

core::record::Words record_words(ToolSource) {
  return {kToolSourceWords, 1};
}

const core::record::Table& ToolLocation::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ToolLocation::path>("path"),
      record::written<&ToolLocation::source>("source"),
  };
  static constexpr record::Table kTable{"ToolLocation", kFields};
  return kTable;
}

std::optional<ToolLocation> find_tool(std::string_view tool,
                                      const std::optional<std::filesystem::path>& override_folder,
                                      const std::optional<std::filesystem::path>& executable_dir,
                                      std::optional<std::string_view> search_list) {
  // A name with a slash would be a path of its own and could lead out of the folders being
  // searched, so it counts as not found, as does an empty name.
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
    if (auto found = core::find_on_path(tool, *search_list)) {
      return ToolLocation{std::move(*found), ToolSource::path};
    }
  }
  return std::nullopt;
}

std::optional<ToolLocation> locate_ffmpeg_tool(std::string_view tool) {
  std::optional<std::filesystem::path> override_folder;
  if (auto value = core::env_override("FFMPEG_DIR")) {
    override_folder = std::filesystem::path(*value);
  }
  std::optional<std::filesystem::path> executable_folder;
  if (auto executable = core::current_executable()) {
    executable_folder = executable->parent_path();
  }
  // PATH is left out of this first pass and read below only when both folders have failed. The
  // order stays override, executable folder, PATH.
  if (auto found = find_tool(tool, override_folder, executable_folder, std::nullopt)) {
    return found;
  }
  const char* path_value = std::getenv("PATH");
  if (path_value == nullptr) {
    return std::nullopt;
  }
  // The view points into the environment's own memory, which is enough because the search ends
  // before this function returns.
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
  // The cache holds the absence and not the error, so a new error is built at every call without
  // searching again.
  return std::unexpected(ffmpeg_missing_error("ffmpeg"));
}

core::Result<std::filesystem::path> ffprobe_path() {
  if (auto location = ffprobe_location()) {
    return location->path;
  }
  return std::unexpected(ffmpeg_missing_error("ffprobe"));
}

}  // namespace zorvik::media
