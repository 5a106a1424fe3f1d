// One clip from a web link into a project's "footage" folder: an info pass of the clip
// downloader (the link's JSON description), then a download pass into a private work folder
// ".dl-<job>", the finished file moved in under a readable unique name and its origin recorded
// in "sources.json". Playlists and live streams are refused, a clip the project already holds is
// reused, and cancelling ends the tool with everything it started.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "linkimport/download_progress.hpp"
#include "linkimport/link_sources.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::linkimport {

struct ClipInfo {
  std::string id = "clip";
  std::string title = "clip";
  std::vector<ClipFormat> formats;
  std::string extractor = "generic";
  std::optional<std::string> webpage_url;
  std::optional<std::string> uploader;
  std::optional<std::string> license;
  double duration = 0;
};

// The tool's `-J` output; `playlist` and `live` refusals, `download_failed` when it is not JSON.
core::Result<ClipInfo> read_clip_info(std::string_view text);

// A media file in `footage` whose name holds "[<id>]".
std::optional<std::filesystem::path> find_existing_clip(const std::filesystem::path& footage,
                                                        std::string_view clip_id);

// A file-name part: separators (controls, white space, `"%*/:<>?[]\|`) become one blank between
// kept characters, at most `max_chars` characters, no trailing dots, reserved device names and
// empty results become "clip".
std::string safe_file_stem(std::string_view text, std::size_t max_chars);
// "<title, 60> [<id, 40>]".
std::string clip_file_stem(const ClipInfo& info);
bool has_media_extension(std::string_view file_name);

std::vector<std::string> downloader_base_args();
std::vector<std::string> downloader_format_args();

// Whether a tool that reports this `--version` knows `--js-runtimes`.
bool version_supports_js_runtimes(std::string_view version);

core::Result<LinkSource> run_clip_downloader(const ClipProgressSink& progress,
                                             const std::filesystem::path& tool,
                                             const std::filesystem::path& project,
                                             std::string_view link, std::string_view job_id,
                                             const core::CancelFlag& cancel);

}  // namespace zorvik::linkimport
