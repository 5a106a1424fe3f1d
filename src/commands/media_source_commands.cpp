/*
 * Handles a project's source media: import, checking, relinking, thumbnails, snapping a range to
 * words and writing subtitles. Handlers that write into a project hold it for the whole call,
 * import through a job and the others through require_project_in_use. Files and folders the page
 * needs are added to the asset scope along the way, and after a scan only sources with status ok
 * are. Exceptions from scanning and relinking are caught here; the page gets them as app errors,
 * except when a project is merely being allowed.
 */
#include "commands/media_source_commands.hpp"

#include "commands/project_job.hpp"
#include "core/asset_scope.hpp"
#include "core/breadcrumbs.hpp"
#include "core/jobs.hpp"
#include "core/json.hpp"
#include "files/beneath.hpp"
#include "files/path_guard.hpp"
#include "files/project_files.hpp"
#include "media/media_errors.hpp"
#include "media/project_sources.hpp"
#include "media/project_thumb.hpp"
#include "media/range_snap.hpp"
#include "media/source_import.hpp"
#include "media/source_upgrade.hpp"
#include "media/srt.hpp"

#include <fmt/format.h>

#include <cstring>
#include <exception>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
namespace arg = commands::arg;
using commands::CallContext;

struct ImportArgs {
  std::string project_dir;
  std::vector<std::string> paths;
  std::optional<std::string> job_id;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &ImportArgs::project_dir),
                      arg::path_list("paths", &ImportArgs::paths),
                      arg::path("jobId", &ImportArgs::job_id));
  }
};

// Used both for allowing a project and for checking its sources.
struct ProjectArgs {
  std::string project_dir;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &ProjectArgs::project_dir));
  }
};

struct RelinkArgs {
  std::string project_dir;
  std::string hash;
  std::string new_path;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &RelinkArgs::project_dir),
                      arg::path("hash", &RelinkArgs::hash),
                      arg::path("newPath", &RelinkArgs::new_path));
  }
};

struct ProjectThumbArgs {
  std::string project_dir;
  // video and at are passed on still optional, so make_project_thumb decides what a missing one
  // means.
  std::optional<std::string> video;
  std::optional<double> at;
  static constexpr auto fields() {
    return std::tuple(arg::path("projectDir", &ProjectThumbArgs::project_dir),
                      arg::path("video", &ProjectThumbArgs::video),
                      arg::number("at", &ProjectThumbArgs::at));
  }
};

struct SnapRangeArgs {
  std::vector<SnapWord> words;
  double start = 0;
  double end = 0;
  std::optional<SnapOptions> options;
  static constexpr auto fields() {
    return std::tuple(
        arg::array("words", &SnapRangeArgs::words), arg::number("start", &SnapRangeArgs::start),
        arg::number("end", &SnapRangeArgs::end), arg::object("options", &SnapRangeArgs::options));
  }
};

struct WriteSrtArgs {
  std::vector<SrtCue> cues;
  std::string out_path;
  static constexpr auto fields() {
    return std::tuple(arg::array("cues", &WriteSrtArgs::cues),
                      arg::path("outPath", &WriteSrtArgs::out_path));
  }
};

// Lets the page load the sources that are still in place; a missing or changed one stays closed.
void allow_healthy_sources(const std::vector<SourceCheck>& checks) {
  // Statuses other than ok are skipped silently; the caller still returns them to the page where
  // it reports checks.
  for (const auto& check : checks) {
    if (check.status == SourceStatus::ok) {
      core::asset_scope_allow_file(check.path);
    }
  }
}

core::Result<std::vector<ImportItem>> on_import(const ImportArgs& args, CallContext& call) {
  // Opened before the media folder is touched, and kept until the import returns.
  const auto job = commands::open_project_job(call.events(), args.project_dir,
                                              commands::JobId::or_new(args.job_id, "import"));
  if (!job) {
    return std::unexpected(job.error());
  }
  const auto& project = job->project();
  // Opened to the page only once it is known not to lead out of the project.
  const auto media =
      files::checked_folder_beneath(project, "media", true, media::kMediaFolderContext);
  if (!media) {
    return std::unexpected(media.error());
  }
  core::asset_scope_allow_directory(*media, core::DirectoryScope::recursive);
  core::add_breadcrumb(fmt::format("media_import: {} files", args.paths.size()));

  // Failure has two levels: an error here fails the whole call, while a single file's failure sits
  // in its item and leaves the others standing.
  auto items = import_paths(project, args.paths, job->context());
  if (!items) {
    return items;
  }
  for (const auto& item : *items) {
    // An item without a result has no path to allow, but it is still returned so the page can show
    // what happened to that file.
    if (item.result) {
      core::asset_scope_allow_file(item.result->path);
    }
  }
  return items;
}

core::Status on_allow_project(const ProjectArgs& args) {
  const auto project = files::require_project_dir(args.project_dir);
  if (!project) {
    return std::unexpected(project.error());
  }
  // Done before the scan, so a scan that throws can't cost the page its access to the project.
  core::asset_scope_allow_directory(*project, core::DirectoryScope::recursive);
  // Stays empty if the scan throws, since the assignment never happens; the call below then allows
  // nothing more and the command still succeeds.
  std::vector<SourceCheck> checks;
  try {
    checks = scan_project_sources(*project);
  } catch (const std::exception&) {
    // Allowing the healthy sources is a convenience; the project itself is allowed already.
  }
  allow_healthy_sources(checks);
  return {};
}

core::Result<std::vector<SourceCheck>> on_check_sources(const ProjectArgs& args) {
  // Writes into the project without a job: held against a storage move instead.
  const auto in_use = files::require_project_in_use(args.project_dir);
  if (!in_use) {
    return std::unexpected(in_use.error());
  }
  const auto& project = in_use->folder;
  // A flag for this call alone: registered under no job, so nothing sets it.
  const core::CancelFlag nobody_cancels;
  std::vector<SourceCheck> checks;
  try {
    // Unlike on_allow_project, a failed scan fails this call, because the checks are the answer
    // itself.
    checks = scan_project_sources(project);
  } catch (const std::exception& failure) {
    return std::unexpected(core::app_error_io_boxed("ตรวจไฟล์ต้นฉบับ", core::failure_text(failure)));
  }
  for (auto& check : checks) {
    // Only sources that are in place have their manifest upgraded; the rest keep the scan's
    // result.
    if (check.status != SourceStatus::ok) {
      continue;
    }
    const auto folder = media_source_dir(project, check.hash);
    // Three outcomes: an error, success with no upgrade, or an upgrade with its manifest.
    auto upgraded = upgrade_source_manifest(folder, nobody_cancels);
    if (!upgraded) {
      // The code is a C string, so == would compare addresses. Cancellation ends the whole call;
      // with other errors the source keeps its scanned entry and the loop moves on.
      if (std::strcmp(upgraded.error().code, "cancelled") == 0) {
        return std::unexpected(upgraded.error());
      }
      continue;
    }
    // The entry is rebuilt only when the upgrade changed the picture; otherwise the one from the
    // scan still holds.
    if (*upgraded && (*upgraded)->picture_changed) {
      check.media = source_entry_from_manifest(folder, (*upgraded)->manifest, true);
    }
  }
  // Runs after the upgrades, which may replace an entry's media but never touch its status or
  // path.
  allow_healthy_sources(checks);
  return checks;
}

core::Result<SourceEntry> on_relink(const RelinkArgs& args) {
  // Writes into the project without a job: held against a storage move instead.
  const auto in_use = files::require_project_in_use(args.project_dir);
  if (!in_use) {
    return std::unexpected(in_use.error());
  }
  const auto& project = in_use->folder;
  // Declared outside the try so it can be read afterwards; it is always overwritten unless
  // relink_source throws, and then the handler returns at once.
  core::Result<SourceEntry> entry;
  try {
    entry = relink_source(project, args.hash, args.new_path);
  } catch (const std::exception& failure) {
    return std::unexpected(
        core::app_error_io_boxed(media::kRelinkContext, core::failure_text(failure)));
  }
  if (entry) {
    // The source may now live at a new path, which the page can't load until it is allowed.
    core::asset_scope_allow_file(entry->path);
  }
  return entry;
}

core::Result<std::optional<std::string>> on_project_thumb(const ProjectThumbArgs& args) {
  // Writes into the project without a job: held against a storage move instead.
  const auto in_use = files::require_project_in_use(args.project_dir);
  if (!in_use) {
    return std::unexpected(in_use.error());
  }
  const auto& project = in_use->folder;
  // Allows the whole project, so a thumbnail made inside it can be loaded without a separate
  // grant.
  core::asset_scope_allow_directory(project, core::DirectoryScope::recursive);
  return make_project_thumb(project, args.video, args.at);
}

std::optional<SnappedRange> on_snap_range(const SnapRangeArgs& args) {
  // Missing options mean a default SnapOptions. The result is optional too, so the call can answer
  // without a range and without an error.
  return snap_range(args.words, args.start, args.end, args.options.value_or(SnapOptions{}));
}

core::Status on_write_srt(const WriteSrtArgs& args) {
  const fs::path target(args.out_path);
  // The extension is compared in lower case and without its dot: /tmp/a.SRT passes, while a.srt
  // (not absolute) and /tmp/a.txt are refused.
  if (!target.is_absolute() || files::path_ext_lower(target) != "srt") {
    return std::unexpected(
        core::app_error_new("invalid_request", "ไฟล์ซับไตเติลต้องเป็น path เต็มที่ลงท้ายด้วย .srt"));
  }
  // Comes before the write, so a target that fails this check is never written to; its error goes
  // back as it is.
  if (auto picked = check_srt_picked(target); !picked) {
    return picked;
  }
  // The returned error tests true only when writing failed.
  if (const auto error = write_srt_file(target, build_srt(args.cues))) {
    return std::unexpected(core::app_error_io("บันทึกไฟล์ซับไตเติล", error));
  }
  return {};
}

}  // namespace

void register_media_source_commands(commands::CommandRegistry& registry) {
  registry.add_long<ImportArgs, std::vector<ImportItem>>("media_import", on_import);
  registry.add_long<ProjectArgs, void>("media_allow_project", on_allow_project);
  registry.add_long<ProjectArgs, std::vector<SourceCheck>>("media_check_sources", on_check_sources);
  registry.add_long<RelinkArgs, SourceEntry>("media_relink", on_relink);
  registry.add_long<ProjectThumbArgs, std::optional<std::string>>("media_project_thumb",
                                                                  on_project_thumb);
  // The one quick command here: it works on the words sent with the call and opens no project.
  registry.add_quick<SnapRangeArgs, std::optional<SnappedRange>>("media_snap_range", on_snap_range);
  registry.add_long<WriteSrtArgs, void>("media_write_srt", on_write_srt);
}

}  // namespace zorvik::media
