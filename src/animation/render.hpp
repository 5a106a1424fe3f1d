// `animation_render`: a scene page rendered frame by frame in the sandbox and encoded into
// `animations/<key>.mp4` of the project, with the scene's source kept beside it. An unchanged
// scene whose video exists is answered at once. The render is a job of its command: the
// command layer registers it between the two halves below.
#pragma once

#include "animation/render_request.hpp"
#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "files/project_files.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace zorvik::animation {

// What a render needs once its checks have passed.
struct RenderPlan {
  RenderParams params;
  std::filesystem::path project;  // canonical
  std::filesystem::path animations;
  std::uint32_t frames = 0;
  std::string browser_path;
  std::filesystem::path ffmpeg;
  std::filesystem::path profile_root;
  // Keeps a storage move off until the job that renders is registered.
  std::optional<files::ProjectInUse> hold;
};

// The checks, the scene source stored, and the cache: a finished reply when the video exists
// (and `force` is off), else the plan of the render.
core::Result<std::variant<RenderResult, RenderPlan>> prepare_animation_render(
    std::string_view project_dir, RenderParams params);

// The render itself, under the registered job: browser, frames, encoder, the video moved into
// place. Cancelled through the job's flag; limited to `render_time_limit_secs`.
core::Result<RenderResult> run_animation_render(const RenderPlan& plan,
                                                const core::JobContext& job);

// The profile root below the data folder: "animation/profiles".
core::Result<std::filesystem::path> animation_profile_root();

}  // namespace zorvik::animation
