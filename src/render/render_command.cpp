#include "render/render_command.hpp"

#include "core/asset_scope.hpp"
#include "files/beneath.hpp"
#include "matte/model_files.hpp"
#include "render/edl_checks.hpp"
#include "render/render_job_texts.hpp"
#include "render/render_queue.hpp"

#include <fmt/format.h>

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace zorvik::render {

namespace fs = std::filesystem;

namespace {

// Removes the job's folder and then ".render" itself when no other job's folder is left in it.
void remove_work_folder(const fs::path& render_folder, const fs::path& work_dir) {
  std::error_code ignored;
  fs::remove_all(work_dir, ignored);
  fs::remove(render_folder, ignored);  // only succeeds when empty
}

}  // namespace

core::Result<RenderResult> media_render(const MediaRenderRequest& request, const fs::path& project,
                                        const core::JobContext& job) {
  // The project, the job and its progress reporter come from the command's job step.
  const core::JobProgress& progress = job.progress;

  // The list and its quality are checked before the render waits in the queue, so a bad list
  // fails at once instead of after the renders ahead of it.
  matte::matte_init_model_dir();
  if (auto failed = validate_edl(request.edl)) {
    return std::unexpected(
        core::app_error_new("invalid_edl", fmt::format("{}{}", texts::kInvalidEdlPrefix, *failed)));
  }
  const std::optional<std::string> quality_text =
      request.options ? request.options->quality : std::nullopt;
  const auto quality = parse_render_quality(quality_text.value_or("final"));
  if (!quality) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(texts::kBadQuality)));
  }
  const bool keep_temp = request.options && request.options->keep_temp;

  // One render at a time. The permit is released last, after the cleanup below.
  auto permit = RenderQueue::instance().acquire(
      job.cancel, [&progress] { progress.report("probe", 0, std::string(texts::kQueueWait)); });
  if (!permit) {
    return std::unexpected(std::move(permit.error()));
  }

  // A fresh work folder, reached without leaving the project through a link.
  const auto render_folder =
      files::checked_folder_beneath(project, ".render", true, texts::kWorkFolderContext);
  if (!render_folder) {
    return std::unexpected(render_folder.error());
  }
  const fs::path work_dir = *render_folder / job.job_id();
  {
    std::error_code error;
    fs::remove_all(work_dir, error);
    fs::create_directories(work_dir, error);
    if (error) {
      remove_work_folder(*render_folder, work_dir);
      return std::unexpected(core::app_error_io(texts::kWorkFolderContext, error));
    }
  }
  const fs::path out_path(request.out_path);

  auto result = render_edl(RenderJob{.project_dir = project,
                                     .out_path = out_path,
                                     .work_dir = work_dir,
                                     .edl = &request.edl,
                                     .quality = *quality,
                                     .cancel = job.cancel,
                                     .progress = progress});

  // Cleanup, then the permit goes to the next render.
  if (!keep_temp) {
    remove_work_folder(*render_folder, work_dir);
  }
  permit->release();

  // The page may load the new file.
  if (result) {
    core::asset_scope_allow_file(result->out_path);
  }
  return result;
}

}  // namespace zorvik::render
