// Where the clip downloader (yt-dlp) comes from. On this platform no release asset is pinned:
// the tool is the one the `ZORVIK_YTDLP` override names, else `yt-dlp` on PATH, and when neither
// exists the import fails with `not_installed` rather than fetch code it cannot verify. The
// verified installation (a pinned release downloaded with resume, size and digest checks into
// the data folder, older versions pruned) serves a spec that does pin an asset.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/download_verified.hpp"
#include "core/record.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zorvik::core {
class JobProgress;
struct JobContext;
}  // namespace zorvik::core

namespace zorvik::linkimport {

struct ClipToolSpec {
  std::string version;    // the installed version's folder name
  std::string file_name;  // the installed file's name
  std::string url;        // the release asset; empty when this platform pins none
  std::string sha256;     // hexadecimal, any case
  std::uint64_t size = 0;
  std::uint64_t approx_mb = 0;
  std::string license;
};

// The release this build knows: its version, size and licence appear in the status reply.
const ClipToolSpec& pinned_clip_tool();

// The link import's status reply.
struct LinkImportStatus {
  bool tool_installed = false;
  std::string tool_version;
  std::uint64_t tool_size_mb = 0;
  std::string tool_license;

  // supported (always true: this platform imports links), toolInstalled, toolVersion,
  // toolSizeMb, toolLicense.
  static const core::record::Table& fields();
};

// Whether the tool is ready (`clip_tool_path` and `clip_tool_installed`) and the pinned
// release's facts.
LinkImportStatus link_import_status();

// The process-wide tool folder ("yt-dlp" in the data folder), set once by `init_clip_tool_dir`.
void init_clip_tool_dir();
std::optional<std::filesystem::path> clip_tool_dir();

// The file the `YTDLP` override names, when it is an existing regular file.
std::optional<std::filesystem::path> ytdlp_env_override();

// `not_installed`, "ไม่พบตัวช่วยนำเข้าจากลิงก์ (yt-dlp) ติดตั้งแพ็กเกจ yt-dlp แล้วลองใหม่".
core::AppError clip_tool_not_installed();

// The override, else `yt-dlp` on PATH, else `not_installed`.
core::Result<std::filesystem::path> clip_tool_path();

// The override and a tool found on PATH are trusted as they are; an installed copy counts when
// it is a regular file (not a link) of exactly the release's size.
bool clip_tool_installed(const std::filesystem::path& path, const ClipToolSpec& spec);

// The tool ready to run: `clip_tool_path`, or, when that finds none and this build pins a
// release, `install_clip_tool` into the tool folder.
core::Result<std::filesystem::path> ensure_clip_tool(const core::JobContext& job);

// Installs `spec` as "<tool_dir>/<version>/<file_name>" (mode 0755) unless a copy of the right
// size is there: free-space check, verified download with progress "tool" 0..10 %, pruning of
// older version folders. Installs never overlap. Network failures get the first-use message.
core::Result<std::filesystem::path> install_clip_tool(const ClipToolSpec& spec,
                                                      const std::filesystem::path& tool_dir,
                                                      const core::JobProgress& progress,
                                                      const core::CancelFlag& cancel);

// Deletes the sibling folders of the installed version's folder that are named like a version
// ("2025.01.02", "2025.01.02.3"); everything else stays. Failures are ignored.
void prune_old_tool_versions(const std::filesystem::path& tool_path);

}  // namespace zorvik::linkimport
