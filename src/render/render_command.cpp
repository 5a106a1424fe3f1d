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

core::AppError not_rendered(std::string_view part) {
  return core::app_error_new("invalid_edl",
                             fmt::format(fmt::runtime(texts::kNotRenderedYet), part));
}

bool asks_for_colour(const ColorAdjust& color) {
  return color.brightness != 0 || color.contrast != 0 || color.saturation != 0 ||
         color.temperature != 0 || color.sharpness != 0 || color.film || color.look ||
         color.lut_file || color.vignette || color.grain;
}

// Removes the job's folder and then ".render" itself when no other job's folder is left in it.
void remove_work_folder(const fs::path& render_folder, const fs::path& work_dir) {
  std::error_code ignored;
  fs::remove_all(work_dir, ignored);
  fs::remove(render_folder, ignored);  // only succeeds when empty
}

}  // namespace

std::optional<std::string> unrendered_part(const Edl& edl) {
  if (!edl.overlays.empty()) {
    return std::string(texts::kPartOverlays);
  }
  if ((edl.output.grade && !edl.output.grade->empty() && *edl.output.grade != "none") ||
      (edl.output.color && asks_for_colour(*edl.output.color))) {
    return std::string(texts::kPartLooks);
  }
  if (!edl.transitions.empty()) {
    return std::string(texts::kPartTransitions);
  }
  if (!edl.freezes.empty()) {
    return std::string(texts::kPartFreezes);
  }
  return std::nullopt;
}

core::Result<RenderResult> media_render(const MediaRenderRequest& request, const fs::path& project,
                                        const core::JobContext& job) {
  // 1-3, the project, the job and its progress reporter, are the command's job step.
  const core::JobProgress& progress = job.progress;

  // 4-6: the matting model's place, the list and the quality.
  matte::matte_init_model_dir();
  if (auto failed = validate_edl(request.edl)) {
    return std::unexpected(
        core::app_error_new("invalid_edl", fmt::format("{}{}", texts::kInvalidEdlPrefix, *failed)));
  }
  if (auto part = unrendered_part(request.edl)) {
    return std::unexpected(not_rendered(*part));
  }
  const std::optional<std::string> quality_text =
      request.options ? request.options->quality : std::nullopt;
  const auto quality = parse_render_quality(quality_text.value_or("final"));
  if (!quality) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(texts::kBadQuality)));
  }
  const bool keep_temp = request.options && request.options->keep_temp;

  // 7: the queue. The permit is released last, after the cleanup below.
  auto permit = RenderQueue::instance().acquire(
      job.cancel, [&progress] { progress.report("probe", 0, std::string(texts::kQueueWait)); });
  if (!permit) {
    return std::unexpected(std::move(permit.error()));
  }

  // 8: a fresh work folder, reached without leaving the project through a link.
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

  // 9: the job.
  auto result = render_edl(RenderJob{.project_dir = project,
                                     .out_path = out_path,
                                     .work_dir = work_dir,
                                     .edl = &request.edl,
                                     .quality = *quality,
                                     .cancel = job.cancel,
                                     .progress = progress});

  // 10: cleanup, then the permit goes to the next render.
  if (!keep_temp) {
    remove_work_folder(*render_folder, work_dir);
  }
  permit->release();

  // 11: the page may load the new file.
  if (result) {
    core::asset_scope_allow_file(result->out_path);
  }
  return result;
}

}  // namespace zorvik::render
