/*
 * Answers the page's calls about imported sources, project thumbnails, cut snapping and subtitle
 * files. Each handler reads its arguments first and returns the first error, so malformed input is
 * refused before any file work starts. Handlers that work in a project then pass the folder
 * through require_project_dir and go on with the path it returns. Where the page is to load files,
 * their paths or folders are allowed before the reply goes out. Failures come back as error
 * replies, while a null reply means success with nothing to hand over.
 */
#include "media/source_commands.hpp"

#include "core/breadcrumbs.hpp"
#include "core/jobs.hpp"
#include "files/beneath.hpp"
#include "files/path_guard.hpp"
#include "files/project_files.hpp"
#include "media/asset_scope.hpp"
#include "media/project_sources.hpp"
#include "media/project_thumb.hpp"
#include "media/range_snap.hpp"
#include "media/source_import.hpp"
#include "media/source_upgrade.hpp"
#include "media/srt.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstring>
#include <exception>
#include <string>
#include <vector>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using commands::CallContext;
using commands::Reply;

// Starts from an explicit array so that no items give [] and not null; the items keep their order.
nlohmann::ordered_json json_list(const auto& items) {
  auto list = nlohmann::ordered_json::array();
  for (const auto& item : items) {
    list.push_back(to_json(item));
  }
  return list;
}

// Lets the page load the sources that are still in place; a missing or changed one stays closed.
void allow_healthy_sources(const std::vector<SourceCheck>& checks) {
  for (const auto& check : checks) {
    if (check.status == SourceStatus::ok) {
      allow_asset_scope(check.path);
    }
  }
}

Reply on_import(CallContext& call) {
  const auto project_text = call.required<std::string>("projectDir");
  if (!project_text) {
    return project_text.error();
  }
  const auto paths = call.required<std::vector<std::string>>("paths");
  if (!paths) {
    return paths.error();
  }
  const auto job_id = call.optional<std::string>("jobId");
  // This tests whether the argument could be read, not whether it was given: a missing jobId
  // passes, and an id is then generated.
  if (!job_id) {
    return job_id.error();
  }
  const auto project = files::require_project_dir(*project_text);
  if (!project) {
    return project.error();
  }
  const std::string id = core::job_id_or_generate(*job_id, "import");
  // Registered before any file work, because the import takes its cancel flag from this job. The
  // project's canonical path is used so that different spellings of one folder count as the same
  // project.
  auto job = core::job_register(id, core::canonical_or_self(*project));
  if (!job) {
    return job.error();
  }
  const auto progress = core::job_progress_for_app(call.events(), id);
  // Opened to the page only once it is known not to lead out of the project.
  const auto media = files::checked_folder_beneath(*project, "media", true, "สร้างโฟลเดอร์ media");
  if (!media) {
    return media.error();
  }
  allow_asset_folder(*media);
  core::add_breadcrumb(fmt::format("media_import: {} files", paths->size()));

  auto items = import_paths(*project, *paths, job->flag(), progress);
  if (!items) {
    return items.error();
  }
  // A file that failed keeps its error in its own item and has no path to allow. The others are
  // allowed one by one because a source's path can be the user's original, which may lie outside
  // the media folder opened above.
  for (const auto& item : *items) {
    if (item.result) {
      allow_asset_scope(item.result->path);
    }
  }
  return Reply::ok(json_list(*items));
}

Reply on_allow_project(CallContext& call) {
  const auto project_text = call.required<std::string>("projectDir");
  if (!project_text) {
    return project_text.error();
  }
  const auto project = files::require_project_dir(*project_text);
  if (!project) {
    return project.error();
  }
  allow_asset_folder(*project);
  // Declared outside the try so that a failed scan leaves an empty list, and the call below then
  // allows nothing more.
  std::vector<SourceCheck> checks;
  try {
    checks = scan_project_sources(*project);
  } catch (const std::exception&) {
    // Allowing the healthy sources is a convenience; the project itself is allowed already.
  }
  allow_healthy_sources(checks);
  return Reply::null();
}

// Scans the project's sources and brings older records up to date on the way. Unlike
// on_allow_project, a scan that throws fails the call, since its result is the whole answer.
Reply on_check_sources(CallContext& call) {
  const auto project_text = call.required<std::string>("projectDir");
  if (!project_text) {
    return project_text.error();
  }
  const auto project = files::require_project_dir(*project_text);
  if (!project) {
    return project.error();
  }
  // A flag for this call alone: registered under no job, so nothing sets it.
  const core::CancelFlag nobody_cancels;
  std::vector<SourceCheck> checks;
  try {
    checks = scan_project_sources(*project);
  } catch (const std::exception& failure) {
    return core::app_error_io_boxed("ตรวจไฟล์ต้นฉบับ", failure.what());
  }
  // Taken by reference, because an upgrade may replace the entry that goes into the reply.
  for (auto& check : checks) {
    if (check.status != SourceStatus::ok) {
      continue;
    }
    const auto folder = media_source_dir(*project, check.hash);
    auto upgraded = upgrade_source_manifest(folder, nobody_cancels);
    if (!upgraded) {
      // The code is a C string, so its text is compared, not its address. A cancelled upgrade ends
      // the whole call; after another failure the source keeps the entry from the scan and the
      // loop goes on.
      if (std::strcmp(upgraded.error().code, "cancelled") == 0) {
        return upgraded.error();
      }
      continue;
    }
    // The first test asks whether an upgrade took place at all, the second whether it changed the
    // picture. Only then is the entry rebuilt from the new manifest; otherwise the scanned one
    // stands.
    if (*upgraded && (*upgraded)->picture_changed) {
      check.media = source_entry_from_manifest(folder, (*upgraded)->manifest, true);
    }
  }
  allow_healthy_sources(checks);
  return Reply::ok(json_list(checks));
}

Reply on_relink(CallContext& call) {
  const auto project_text = call.required<std::string>("projectDir");
  if (!project_text) {
    return project_text.error();
  }
  const auto hash = call.required<std::string>("hash");
  if (!hash) {
    return hash.error();
  }
  const auto new_path = call.required<std::string>("newPath");
  if (!new_path) {
    return new_path.error();
  }
  const auto project = files::require_project_dir(*project_text);
  if (!project) {
    return project.error();
  }
  // Lives outside the try so that it can be checked afterwards: relinking can fail by throwing or
  // by returning an error, and both must end as an error reply.
  core::Result<SourceEntry> entry;
  try {
    entry = relink_source(*project, *hash, *new_path);
  } catch (const std::exception& failure) {
    return core::app_error_io_boxed("เชื่อมไฟล์ใหม่", failure.what());
  }
  if (!entry) {
    return entry.error();
  }
  // Allowed only after the relink has succeeded, so a refused file is not opened to the page.
  allow_asset_scope(entry->path);
  return Reply::ok(to_json(*entry));
}

Reply on_project_thumb(CallContext& call) {
  const auto project_text = call.required<std::string>("projectDir");
  if (!project_text) {
    return project_text.error();
  }
  const auto video = call.optional<std::string>("video");
  if (!video) {
    return video.error();
  }
  const auto at = call.optional<double>("at");
  if (!at) {
    return at.error();
  }
  const auto project = files::require_project_dir(*project_text);
  if (!project) {
    return project.error();
  }
  allow_asset_folder(*project);
  auto thumb = make_project_thumb(*project, *video, *at);
  if (!thumb) {
    return thumb.error();
  }
  // The outer level was the error, checked above; the inner one says whether there is a thumbnail.
  // None is a normal null reply.
  return *thumb ? Reply::ok(**thumb) : Reply::null();
}

Reply on_snap_range(CallContext& call) {
  const auto words = call.required<std::vector<SnapWord>>("words");
  if (!words) {
    return words.error();
  }
  const auto start = call.required<double>("start");
  if (!start) {
    return start.error();
  }
  const auto end = call.required<double>("end");
  if (!end) {
    return end.error();
  }
  const auto options = call.optional<SnapOptions>("options");
  if (!options) {
    return options.error();
  }
  // Options left out altogether mean the same as an empty object: a lead of 50 ms, a tail of 80 ms
  // and no cap on the end.
  const auto snapped = snap_range(*words, *start, *end, options->value_or(SnapOptions{}));
  return snapped ? Reply::ok(to_json(*snapped)) : Reply::null();
}

Reply on_write_srt(CallContext& call) {
  const auto cues = call.required<std::vector<SrtCue>>("cues");
  if (!cues) {
    return cues.error();
  }
  const auto out_path = call.required<std::string>("outPath");
  if (!out_path) {
    return out_path.error();
  }
  const fs::path target(*out_path);
  // A relative path would depend on the process's working directory. The extension is compared in
  // lower case, so /a/b.SRT passes while b.srt and /a/b.txt are refused.
  if (!target.is_absolute() || files::path_ext_lower(target) != "srt") {
    return core::app_error_new("invalid_request", "ไฟล์ซับไตเติลต้องเป็น path เต็มที่ลงท้ายด้วย .srt");
  }
  // The condition holds when writing failed; an empty error falls through to the null reply.
  if (const auto error = write_srt_file(target, build_srt(*cues))) {
    return core::app_error_io("บันทึกไฟล์ซับไตเติล", error);
  }
  return Reply::null();
}

}  // namespace

// Snapping is the one call registered as quick: it only calculates on its arguments, while the
// others work with files.
void register_media_source_commands(commands::CommandRegistry& registry) {
  registry.add_long("media_import", on_import);
  registry.add_long("media_allow_project", on_allow_project);
  registry.add_long("media_check_sources", on_check_sources);
  registry.add_long("media_relink", on_relink);
  registry.add_long("media_project_thumb", on_project_thumb);
  registry.add_quick("media_snap_range", on_snap_range);
  registry.add_long("media_write_srt", on_write_srt);
}

}  // namespace zorvik::media
