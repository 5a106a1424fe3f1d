// `export_capcut`: the finished edit as a new draft in CapCut's drafts folder, its footage linked
// into the draft on one volume and copied across volumes. Only an invalid request, a missing
// drafts folder, too little space or a draft that cannot be written fail it; everything else the
// user should know is a Thai line in `warnings`.
#pragma once

#include "core/app_error.hpp"
#include "export/capcut_draft.hpp"
#include "export/export_timeline.hpp"
#include "storage/paths.hpp"

#include <cstdint>
#include <expected>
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

struct CapcutExportResult {
  std::string draft_dir;
  std::string draft_name;
  std::optional<std::string> version;
  std::vector<std::string> warnings;
  static const core::record::Table& fields();
};

// What the export reads of the machine, replaceable in tests.
struct CapcutExportSeams {
  std::function<storage::FreeSpace(const std::filesystem::path&)> free_space =
      storage::disk_free_bytes;
  std::function<std::error_code(const std::filesystem::path&, const DraftDocuments&,
                                const std::optional<std::string>&)>
      write_files;  // unset: capcut_write_draft_files
};

// Blocks (copies, probing, writing): call it from a long command's body.
core::Result<CapcutExportResult> export_capcut(ExportTimeline timeline,
                                               const std::optional<std::string>& drafts_dir,
                                               const CapcutExportSeams& seams = {});

// The timeline's name as a draft folder name, before any number: characters a folder name
// cannot hold become spaces and runs of white space one space; at most 80 characters, cut at
// whole characters to leave room for a number within a file name's 255 bytes; no dots or spaces
// at the ends; "Zorvik" for an empty name or CON, PRN, AUX, NUL.
std::string capcut_draft_base(std::string_view name);

struct CapcutDraftFolder {
  std::string name;
  std::filesystem::path path;
};

// Creates the new draft's folder (not its parents) in `root`: the base name, else "{base} (2)"
// … "{base} (9999)", else "{base} {pid}", each made by a mkdir that fails on an entry already
// there, so two exports at once never share one folder. The system's error when the root refuses.
std::expected<CapcutDraftFolder, std::error_code> create_capcut_draft_folder(
    const std::filesystem::path& root, std::string_view name);

// "100 MB" (MiB rounded up) below 1 GiB, "1.5 GB" from there on.
std::string format_copy_size(std::uint64_t bytes);

// Puts the timeline's media into `media_folder` ("01-name", "02-name"…), hard links on one
// volume and copies across, and points the timeline at them; warnings for what stays put.
std::vector<std::string> copy_media_into_draft(const std::filesystem::path& media_folder,
                                               ExportTimeline& timeline);

}  // namespace zorvik::exports
