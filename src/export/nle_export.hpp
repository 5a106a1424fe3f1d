// `export_nle`: a finished edit handed to a desktop editor as a Final Cut Pro XML 1.9 project
// ("fcpxml") or an xmeml project for Premiere Pro and DaVinci Resolve ("fcp7"), with the assets
// folder beside it (pictures, sound effects, the channel's fonts) and, when the edit has
// captions, a SubRip file of the same name. The user confirmed only the project's name: a folder
// or subtitles of those names that the project being replaced did not name keep them, and the
// export takes the next free ones ("clip_assets (2)", "clip (2).srt"; nle_companions.hpp). Only
// an invalid request or a file that cannot be written fails it; everything else the user should
// know is a Thai line in `warnings`.
#pragma once

#include "core/app_error.hpp"
#include "export/export_timeline.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core::record {
struct Table;
}  // namespace zorvik::core::record

namespace zorvik::exports {

struct NleExportResult {
  std::vector<std::string> files;  // the project file, then the subtitle file as named when written
  std::string fps;                 // "29.97", "25"
  bool drop_frame = false;
  std::vector<std::string> warnings;
  // The assets folder when the export put anything there: "clip_assets", or the next free name
  // ("clip_assets (2)") when that one holds another export's files.
  std::optional<std::string> assets_dir;
  static const core::record::Table& fields();
};

// Blocks (probing, preparing files, writing): call it from a long command's body.
core::Result<NleExportResult> export_nle(ExportTimeline timeline, std::string_view format,
                                         std::string_view out_path);

// Beside the output, named after its stem with "_assets" ("clip.xml" → "clip_assets"; "export"
// when the output has no file name).
std::filesystem::path nle_assets_dir(std::string_view out_path);

// The note asking the user to install the fonts the font step wrote; none when it wrote none.
std::optional<std::string> font_install_note(const ExportTimeline& timeline);

}  // namespace zorvik::exports
