// Where ffmpeg and ffprobe are: the folder named by the FFMPEG_DIR override, else the folder of
// our own executable (where an installation keeps its copies), else PATH. Each is looked up once
// per process, the first time it is asked for, and the answer (also "not found") is kept until
// the process ends.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace zorvik::media {

enum class ToolSource {
  env = 1,  // the FFMPEG_DIR override folder
  sidecar,  // the folder of the running executable
  path,     // a folder of PATH
};

struct ToolLocation {
  std::filesystem::path path;  // the executable file, as found
  ToolSource source = ToolSource::path;

  bool operator==(const ToolLocation&) const = default;
  // {"path", "source"} in that order.
  static const core::record::Table& fields();
};

std::string_view tool_source_name(ToolSource source);  // "env", "sidecar", "path"
core::record::Words record_words(ToolSource);

// Looks for an executable regular file named `tool` in, by turns, the override folder, the
// executable's folder and the folders of `search_list` (PATH syntax: ":"-separated, an empty
// entry meaning the current folder). Absent inputs are skipped.
std::optional<ToolLocation> find_tool(std::string_view tool,
                                      const std::optional<std::filesystem::path>& override_folder,
                                      const std::optional<std::filesystem::path>& executable_folder,
                                      std::optional<std::string_view> search_list);

// One uncached look-up with the override and the executable folder, then PATH alone.
std::optional<ToolLocation> locate_ffmpeg_tool(std::string_view tool);

// The cached look-ups.
std::optional<ToolLocation> ffmpeg_location();
std::optional<ToolLocation> ffprobe_location();

// The cached path, or `ffmpeg_missing` naming the tool.
core::Result<std::filesystem::path> ffmpeg_path();
core::Result<std::filesystem::path> ffprobe_path();

}  // namespace zorvik::media
