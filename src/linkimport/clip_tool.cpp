/*
 * Decides which yt-dlp executable link imports run, reports its state, and can install a verified
 * copy. Lookup asks the environment override first and PATH second, and both the status reply and
 * `ensure_clip_tool` start from that lookup. Only when it finds nothing does `ensure_clip_tool`
 * consider an install, which needs a pinned URL and the shared tool folder, so
 * `init_clip_tool_dir` has to run earlier. An install goes through one lock, a free-space check,
 * the download and then the pruning of older versions.
 */
#include "linkimport/clip_tool.hpp"

#include <sys/stat.h>

#include "core/env.hpp"
#include "core/job_context.hpp"
#include "core/subprocess.hpp"
#include "storage/data_dir.hpp"
#include "storage/paths.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace zorvik::linkimport {
namespace {

// Room required beyond the tool itself: for a size of 17'840'399 bytes the install asks for
// 37'840'399 free.
constexpr std::uint64_t kToolFreeSpaceMargin = 20'000'000;

struct ToolDirCell {
  std::once_flag once;
  std::mutex mutex;
  // Read and written only under `mutex`; stays empty until the data folder has been resolved.
  std::optional<std::filesystem::path> dir;
};

ToolDirCell& tool_dir_cell() {
  static ToolDirCell cell;
  return cell;
}

// Splits at dots and accepts three or four non-empty digit groups, the first four digits long.
// "2025.01.02" passes; "25.01.02", "2025..02" and an empty name fail. Pruning deletes what this
// accepts, so loosening it widens what is removed.
bool is_version_name(const std::string& name) {
  std::vector<std::string> groups(1);
  for (const char c : name) {
    if (c == '.') {
      groups.emplace_back();
    } else if (c >= '0' && c <= '9') {
      groups.back() += c;
    } else {
      return false;
    }
  }
  return (groups.size() == 3 || groups.size() == 4) && groups.front().size() == 4 &&
         std::none_of(groups.begin(), groups.end(), [](const auto& g) { return g.empty(); });
}

// Follows symbolic links, so a link to a regular file passes; a missing or unreadable path gives
// false instead of throwing.
bool regular_file(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(std::filesystem::status(path, error));
}

bool links_supported(const LinkImportStatus&) {
  return true;
}

}  // namespace

const ClipToolSpec& pinned_clip_tool() {
  // The pinned release is a Windows build; this platform has no asset it could verify.
  static const ClipToolSpec spec{
      .version = "2026.08.19",
      .file_name = "yt-dlp",
      .url = "",
      .sha256 = "",
      .size = 17'840'399,
      .approx_mb = 18,
      .license = "Unlicense (yt-dlp)",
  };
  return spec;
}

const core::record::Table& LinkImportStatus::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::computed<&links_supported>("supported"),
      record::written<&LinkImportStatus::tool_installed>("toolInstalled"),
      record::written<&LinkImportStatus::tool_version>("toolVersion"),
      record::written<&LinkImportStatus::tool_size_mb>("toolSizeMb"),
      record::written<&LinkImportStatus::tool_license>("toolLicense"),
  };
  static constexpr record::Table kTable{"LinkImportStatus", kFields};
  return kTable;
}

LinkImportStatus link_import_status() {
  const auto& spec = pinned_clip_tool();
  const auto path = clip_tool_path();
  // Version, size and licence come from the pinned spec, not from the tool found, so an override
  // or PATH copy of another version still shows the pinned values.
  return LinkImportStatus{.tool_installed = path.has_value() && clip_tool_installed(*path, spec),
                          .tool_version = spec.version,
                          .tool_size_mb = spec.approx_mb,
                          .tool_license = spec.license};
}

void init_clip_tool_dir() {
  auto& cell = tool_dir_cell();
  std::lock_guard lock(cell.mutex);
  // The first resolved folder stays for the life of the process; a failed resolve leaves the cell
  // empty, so a later call tries again.
  if (cell.dir) {
    return;
  }
  if (auto data = storage::resolve_app_data_dir()) {
    cell.dir = *data / "yt-dlp";
  }
}

std::optional<std::filesystem::path> clip_tool_dir() {
  auto& cell = tool_dir_cell();
  std::lock_guard lock(cell.mutex);
  return cell.dir;
}

std::optional<std::filesystem::path> ytdlp_env_override() {
  const auto value = core::env_override("YTDLP");
  // An unusable override counts as absent, and the lookup moves on to PATH instead of failing.
  if (!value || value->empty() || !regular_file(*value)) {
    return std::nullopt;
  }
  return std::filesystem::path(*value);
}

core::AppError clip_tool_not_installed() {
  return core::app_error_new("not_installed",
                             "ไม่พบตัวช่วยนำเข้าจากลิงก์ (yt-dlp) ติดตั้งแพ็กเกจ yt-dlp แล้วลองใหม่");
}

core::Result<std::filesystem::path> clip_tool_path() {
  if (auto path = ytdlp_env_override()) {
    return *path;
  }
  if (auto path = core::find_on_path("yt-dlp")) {
    return *path;
  }
  return std::unexpected(clip_tool_not_installed());
}

bool clip_tool_installed(const std::filesystem::path& path, const ClipToolSpec& spec) {
  // Compares path spelling, not file identity, and comes before the size test because a user's own
  // copy may be any version.
  if (const auto override_path = ytdlp_env_override(); override_path && *override_path == path) {
    return true;
  }
  if (const auto on_path = core::find_on_path("yt-dlp"); on_path && *on_path == path) {
    return true;
  }
  std::error_code error;
  // Does not follow links, unlike `regular_file`, so a link in the install location is not
  // accepted as an installed copy.
  const auto status = std::filesystem::symlink_status(path, error);
  if (error || !std::filesystem::is_regular_file(status)) {
    return false;
  }
  const auto size = std::filesystem::file_size(path, error);
  return !error && size == spec.size;
}

core::Result<std::filesystem::path> ensure_clip_tool(const core::JobContext& job) {
  if (auto found = clip_tool_path()) {
    return found;
  }
  const auto& spec = pinned_clip_tool();
  const auto dir = clip_tool_dir();
  if (spec.url.empty() || !dir) {
    return std::unexpected(clip_tool_not_installed());
  }
  return install_clip_tool(spec, *dir, job.progress, job.cancel);
}

core::Result<std::filesystem::path> install_clip_tool(const ClipToolSpec& spec,
                                                      const std::filesystem::path& tool_dir,
                                                      const core::JobProgress& progress,
                                                      const core::CancelFlag& cancel) {
  // Two imports that both find the tool missing would otherwise write one part file together.
  static std::mutex install_mutex;
  std::lock_guard lock(install_mutex);

  const auto path = tool_dir / spec.version / spec.file_name;
  // Has to come after taking the lock: a caller that waited for another install finds the finished
  // copy here and skips the download.
  if (clip_tool_installed(path, spec)) {
    return path;
  }
  const std::uint64_t need = spec.size + kToolFreeSpaceMargin;
  // An unknown amount of free space does not block the install.
  if (const auto free = storage::disk_free_bytes(path.parent_path());
      free.known && free.bytes < need) {
    return std::unexpected(core::disk_full_error(need, free.bytes));
  }
  const std::string message =
      fmt::format("กำลังเตรียมตัวดาวน์โหลดคลิป (ครั้งแรกครั้งเดียว ~{} MB)", spec.approx_mb);
  const auto report = [&](std::uint64_t done, std::uint64_t total) {
    // Without a total there is no share to compute, and dividing by zero is avoided. Half the
    // bytes done reports 5.
    if (total != 0) {
      const double share = std::min(1.0, static_cast<double>(done) / static_cast<double>(total));
      progress.report("tool", share * 10, message);
    }
  };
  if (auto downloaded =
          core::download_verified(spec.url, path, spec.size, spec.sha256, report, cancel);
      !downloaded) {
    auto error = std::move(downloaded.error());
    // Other failures pass through unchanged. Hint and reason are cleared because they belonged to
    // the replaced message.
    if (std::string_view(error.code) == "network" || std::string_view(error.code) == "timeout") {
      error.message = fmt::format(
          "ดาวน์โหลดตัวช่วยนำเข้าจากลิงก์ไม่สำเร็จ ตรวจอินเทอร์เน็ตแล้วลองใหม่ (ใช้ครั้งแรกครั้งเดียว ~{} MB)",
          spec.size / 1'000'000);
      error.hint.reset();
      error.reason = nullptr;
    }
    return std::unexpected(std::move(error));
  }
  ::chmod(path.c_str(), 0755);
  // Reached only after a successful download, so a failed one leaves the older versions in place.
  prune_old_tool_versions(path);
  return path;
}

void prune_old_tool_versions(const std::filesystem::path& tool_path) {
  const auto installed = tool_path.parent_path();
  const auto tool_dir = installed.parent_path();
  std::error_code error;
  std::filesystem::directory_iterator entries(tool_dir, error);
  if (error) {
    return;
  }
  // Folders are collected first and deleted afterwards, so the directory is not changed while it
  // is being iterated.
  std::vector<std::filesystem::path> doomed;
  for (const auto& entry : entries) {
    std::error_code ignored;
    // `is_directory` follows links, so the separate link test is what keeps a linked folder from
    // being listed.
    if (!entry.is_directory(ignored) || entry.is_symlink(ignored) ||
        entry.path().filename() == installed.filename() ||
        !is_version_name(entry.path().filename().string())) {
      continue;
    }
    doomed.push_back(entry.path());
  }
  for (const auto& folder : doomed) {
    // The error is not checked, so one folder that cannot be removed does not stop the rest.
    std::filesystem::remove_all(folder, error);
  }
}

}  // namespace zorvik::linkimport
