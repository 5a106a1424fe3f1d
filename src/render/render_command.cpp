#include "render/render_command.hpp"

#include "core/asset_scope.hpp"
#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/process_alive.hpp"
#include "core/try.hpp"
#include "edl/edl_checks.hpp"
#include "files/beneath.hpp"
#include "matte/model_files.hpp"
#include "render/render_job_texts.hpp"
#include "render/render_queue.hpp"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace zorvik::render {

namespace fs = std::filesystem;

namespace {

// Removes the job's folder and then ".render" itself when no other job's folder is left in it.
void remove_work_folder(const fs::path& render_folder, const fs::path& work_dir) {
  std::error_code ignored;
  fs::remove_all(work_dir, ignored);
  fs::remove(render_folder, ignored);  // only succeeds when empty
}

// The owner the folder's marker names, when it can be read.
std::optional<std::pair<pid_t, std::uint64_t>> read_owner(const fs::path& work_dir) {
  std::ifstream in(work_dir / kWorkFolderOwner);
  long long pid = 0;
  std::uint64_t named_at = 0;
  if (!(in >> pid >> named_at) || pid <= 0) {
    return std::nullopt;
  }
  return std::pair{static_cast<pid_t>(pid), named_at};
}

// When the folder itself last changed, as nanoseconds since 1970 (0 when it cannot be told).
std::uint64_t changed_at(const fs::path& folder) {
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    return 0;
  }
  return static_cast<std::uint64_t>(std::max<std::int64_t>(info.st_mtim.tv_sec, 0)) *
             1'000'000'000 +
         static_cast<std::uint64_t>(info.st_mtim.tv_nsec);
}

}  // namespace

core::Result<RenderResult> media_render(const MediaRenderRequest& request, const fs::path& project,
                                        const core::JobContext& job) {
  // The project, the job and its progress reporter come from the command's job step.
  const core::JobProgress& progress = job.progress;

  // The list is checked before the render waits in the queue, so a bad list fails at once
  // instead of after the renders ahead of it; then a quality word that names no tier, whose
  // refusal the options' reader kept.
  matte::matte_init_model_dir();
  if (auto failed = validate_edl(request.edl)) {
    return std::unexpected(
        core::app_error_new("invalid_edl", fmt::format("{}{}", texts::kInvalidEdlPrefix, *failed)));
  }
  const RenderQuality quality = request.options && request.options->quality
                                    ? TRY(*request.options->quality)
                                    : RenderQuality::final;
  const bool keep_temp = request.options && request.options->keep_temp;
  const fs::path out_path(request.out_path);
  // A refused output refuses the render before it waits, probes or makes its work folder.
  TRY(check_output_target(out_path, project));

  // One render at a time. The permit is released last, after the cleanup below.
  auto permit = TRY(RenderQueue::instance().acquire(
      job.cancel, [&progress] { progress.report("probe", 0, std::string(texts::kQueueWait)); }));

  // A fresh work folder, reached without leaving the project through a link.
  const fs::path render_folder =
      TRY(files::checked_folder_beneath(project, ".render", true, texts::kWorkFolderContext));
  const fs::path work_dir = render_folder / job.job_id();
  {
    std::error_code error;
    fs::remove_all(work_dir, error);
    fs::create_directories(work_dir, error);
    if (error) {
      remove_work_folder(render_folder, work_dir);
      return std::unexpected(core::app_error_io(texts::kWorkFolderContext, error));
    }
    // Whose folder this is, for the start-up after a run that was ended mid-render. Without it
    // the folder still counts as this run's while it is younger than the run.
    (void)core::write_file_replace(work_dir / kWorkFolderOwner,
                                   fmt::format("{} {}\n", ::getpid(), core::unix_nanos_now()));
  }

  auto result = render_edl(RenderJob{.project_dir = project,
                                     .out_path = out_path,
                                     .work_dir = work_dir,
                                     .edl = &request.edl,
                                     .quality = quality,
                                     .cancel = job.cancel,
                                     .progress = progress});

  // Cleanup, then the permit goes to the next render.
  if (!keep_temp) {
    remove_work_folder(render_folder, work_dir);
  }
  permit.release();

  // The page may load the new file.
  if (result) {
    core::asset_scope_allow_file(result->out_path);
  }
  return result;
}

std::size_t remove_ownerless_work_folders(const fs::path& project) {
  const fs::path render_folder = project / ".render";
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(render_folder, error))) {
    return 0;
  }
  std::vector<fs::path> ownerless;
  fs::directory_iterator it(render_folder, error);
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    std::error_code status_error;
    if (!fs::is_directory(it->symlink_status(status_error))) {
      continue;
    }
    const auto owner = read_owner(it->path());
    const bool may_run = owner ? core::process_may_still_run(owner->first, owner->second)
                               : core::process_may_still_run(::getpid(), changed_at(it->path()));
    if (!may_run) {
      ownerless.push_back(it->path());
    }
  }
  std::size_t removed = 0;
  for (const auto& folder : ownerless) {
    std::error_code ignored;
    removed += fs::remove_all(folder, ignored) > 0 ? 1 : 0;
  }
  fs::remove(render_folder, error);  // only succeeds when empty
  return removed;
}

}  // namespace zorvik::render
