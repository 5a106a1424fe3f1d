// Around the CapCut draft documents: the drafts folder, the installed version, a look at the
// drafts already there (never decoding an enciphered one), the warnings that follow, the draft
// files' writer, and the media of a timeline with the bytes an export would copy.
#pragma once

#include "core/app_error.hpp"
#include "export/capcut_draft.hpp"
#include "export/export_timeline.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zorvik::core::record {
struct Table;
}  // namespace zorvik::core::record

namespace zorvik::exports {

// %LOCALAPPDATA%/CapCut/User Data/Projects/com.lveditor.draft; none without LOCALAPPDATA. Does
// not look at the disk.
std::optional<std::filesystem::path> default_capcut_drafts_root();

// One to five dot-separated unsigned 32-bit numbers (each an optional "+" and digits).
std::optional<std::vector<std::uint32_t>> parse_version(std::string_view text);

// The greatest version folder name in %LOCALAPPDATA%/CapCut/Apps, the later of equal ones.
std::optional<std::string> capcut_detect_version();

struct DraftScan {
  std::uint32_t drafts = 0;
  std::uint32_t plain = 0;
  std::uint32_t encrypted = 0;
  bool operator==(const DraftScan&) const = default;
  static const core::record::Table& fields();
};

// At most 200 entries of the folder; a draft's main file is read for at most 64 bytes.
DraftScan capcut_scan_drafts(const std::filesystem::path& folder);

std::vector<std::string> capcut_warnings(const std::optional<std::string>& version,
                                         const DraftScan& scan);

struct CapcutInfo {
  std::optional<std::string> drafts_dir;
  bool drafts_dir_exists = false;
  std::optional<std::string> version;
  DraftScan scan;
  std::vector<std::string> warnings;
  static const core::record::Table& fields();
};

CapcutInfo capcut_info(const std::optional<std::filesystem::path>& folder);

// The three draft documents (and the cover when given), each through core's whole-file writer,
// so a draft cut short never leaves a half-written document; the first failure.
std::error_code capcut_write_draft_files(const std::filesystem::path& folder,
                                         const DraftDocuments& documents,
                                         const std::optional<std::string>& cover);

// The timeline's media files in first-met order: sources (sorted by path text), b-roll, music,
// audio, intro and outro, keyword pictures; blank, repeated, missing, folder paths and those
// inside `skip` left out.
std::vector<std::string> collect_export_media(const ExportTimeline& timeline,
                                              const std::optional<std::filesystem::path>& skip);

// True when the nearest existing ancestors of both paths lie on one device.
bool same_volume(const std::filesystem::path& a, const std::filesystem::path& b);

// Bytes of the timeline's media that lie on another volume than `drafts_root` (a file whose
// length cannot be read counts 0).
std::uint64_t export_extra_bytes(const ExportTimeline& timeline,
                                 const std::filesystem::path& drafts_root);

// The folder the front end chose when it is given and not blank, else the default.
std::optional<std::filesystem::path> capcut_drafts_root(const std::optional<std::string>& chosen);

// `export_capcut_info`: the default drafts folder's info; the info without a folder when looking
// at it ends abnormally.
CapcutInfo export_capcut_info();

// `export_capcut_extra_bytes`: 0 without a drafts folder; the count, or an "io" error when the
// counting ends abnormally (a 0 would tell the page that nothing is to be copied).
core::Result<std::uint64_t> export_capcut_extra_bytes(
    const ExportTimeline& timeline, const std::optional<std::string>& drafts_dir,
    const std::function<std::uint64_t(const ExportTimeline&, const std::filesystem::path&)>& count =
        export_extra_bytes);

}  // namespace zorvik::exports
