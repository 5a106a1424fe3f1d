// `media_render` once its job is open (the command's job step has checked the project folder and
// registered the job): checks the list, picks the quality, waits its turn in the render queue,
// prepares the work folder ".render/<job>" in the project, runs the render job, cleans up
// whatever the outcome and answers the written file's facts. Nothing is written and no child
// starts before the queue's permit is held.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "render/edl.hpp"
#include "render/render_job.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace zorvik::render {

struct MediaRenderRequest {
  std::string project_dir;
  Edl edl;
  std::string out_path;
  std::optional<RenderOptions> options;
  std::string job_id;
};

// Blocks for the whole render (run it on the blocking pool), reporting to and watching `job`.
// `project` is the checked, canonical folder `request.project_dir` names; the work folder is
// named after the job's identifier.
core::Result<RenderResult> media_render(const MediaRenderRequest& request,
                                        const std::filesystem::path& project,
                                        const core::JobContext& job);

}  // namespace zorvik::render
