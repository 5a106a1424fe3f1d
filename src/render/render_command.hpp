// `media_render` once its job is open (the command's job step has checked the project folder and
// registered the job): checks the list, picks the quality, waits its turn in the render queue,
// prepares the work folder ".render/<job>" in the project, runs the render job, cleans up
// whatever the outcome and answers the written file's facts. Nothing is written and no child
// starts before the queue's permit is held.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "render/edl_names.hpp"
#include "render/render_job.hpp"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// The name of the marker in each work folder that names the process rendering there and when
// it made the folder: "<pid> <nanoseconds since 1970>".
inline constexpr std::string_view kWorkFolderOwner = "owner";

// At start-up: removes the work folders of `project`'s ".render" that no process owns any more
// (a render the app was closed or killed in), then ".render" itself when it is left empty. A
// folder is ownerless when its marker names a process that is gone, or when it has no marker
// and was last changed before this process started. Links are neither followed nor removed.
// Answers how many folders were removed.
std::size_t remove_ownerless_work_folders(const std::filesystem::path& project);

}  // namespace zorvik::render
