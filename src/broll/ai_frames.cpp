/*
 * Makes small JPEG frames from stock hits by running ffmpeg over their thumbnails, and reuses
 * frames left by earlier calls. The command checks the project and the count, starts one blocking
 * task per hit, then collects the futures in input order, so entry i of the reply belongs to hit
 * i. The tasks borrow the project path and the hits from the command's stack frame, so the command
 * has to wait for them before it returns.
 */
#include "broll/ai_frames.hpp"

#include "broll/broll_texts.hpp"
#include "broll/motion_clip.hpp"
#include "broll/preview.hpp"
#include "broll/stock_sources.hpp"
#include "core/cancel.hpp"
#include "core/quiet_fs.hpp"
#include "core/runtime.hpp"
#include "files/beneath.hpp"
#include "files/project_files.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "storage/path_text.hpp"

#include <fmt/format.h>

#include <future>
#include <memory>

namespace zorvik::broll {

std::optional<std::filesystem::path> make_ai_frame(const std::filesystem::path& project,
                                                   const BrollResult& hit) {
  if (!check_broll_source(hit)) {
    return std::nullopt;
  }
  auto previews = files::checked_folder_beneath(project, "broll/preview", true, "");
  if (!previews) {
    return std::nullopt;
  }
  auto thumb = fetch_broll_preview(*previews, hit, "thumb", false);
  if (!thumb) {
    return std::nullopt;
  }
  auto frames = files::checked_folder_beneath(project, "broll/ai-check", true, "");
  if (!frames) {
    return std::nullopt;
  }
  const std::filesystem::path frame = *frames / (hit_stem(hit) + ".jpg");
  // A frame from an earlier call is returned without running ffmpeg, but only if its head still
  // passes the check; otherwise it is rendered again.
  if (core::is_file(frame) && media_head_matches(frame, "thumb")) {
    return frame;
  }
  media::FfmpegRun run;
  run.args = media::ffmpeg_base_args();
  const auto door = media::media_input(*thumb);
  run.args.insert(run.args.end(), door.begin(), door.end());
  // The width is capped, never enlarged: 1280x720 becomes 384x216, a 200-pixel-wide thumbnail
  // stays 200. The -2 derives an even height in proportion, and the inner quotes keep the comma of
  // min() from splitting the filter chain.
  run.args.insert(run.args.end(),
                  {"-vf", media::jpeg_frame_filter("scale='min(384,iw)':-2"), "-frames:v", "1",
                   "-q:v", "5", "-update", "1", "-f", "image2", media::ffmpeg_file_arg(frame)});
  run.step = "broll-ai-frame";
  run.cancel = core::CancelFlag();  // nothing sets it: the deadline stops a hung run
  run.stderr_keep = 4096;
  run.watch =
      media::deadline_watch(std::chrono::steady_clock::now() + kAiFrameDeadline, "broll-ai-frame");
  if (media::run_ffmpeg(run) && media_head_matches(frame, "thumb")) {
    return frame;
  }
  // A partial file must not stay under the name that the next call looks up first.
  core::remove_quietly(frame);
  return std::nullopt;
}

core::Result<std::vector<std::optional<std::string>>> broll_ai_frames(
    std::string_view project_dir, const std::vector<BrollResult>& results) {
  auto project = files::require_project_dir(project_dir);
  if (!project) {
    return std::unexpected(std::move(project.error()));
  }
  if (results.size() > kMaxAiFrames) {
    return std::unexpected(core::app_error_new(
        "invalid_request", fmt::format("{}{}{}", texts::kTooManyFramesBefore, kMaxAiFrames,
                                       texts::kTooManyFramesAfter)));
  }
  std::vector<std::future<std::optional<std::filesystem::path>>> tasks;
  for (const auto& hit : results) {
    // A packaged_task can only be moved; the shared pointer makes the lambda copyable and keeps
    // the task alive until it has run.
    auto task = std::make_shared<std::packaged_task<std::optional<std::filesystem::path>()>>(
        [&project = *project, &hit] { return make_ai_frame(project, hit); });
    tasks.push_back(task->get_future());
    core::Runtime::instance().spawn_blocking([task] { (*task)(); });
  }
  std::vector<std::optional<std::string>> frames(results.size());
  for (std::size_t i = 0; i < tasks.size(); ++i) {
    // get() rethrows what the task threw. Catching inside the loop lets the remaining waits go on,
    // which the borrowed references need.
    try {
      if (auto frame = tasks[i].get()) {
        frames[i] = storage::path_text(*frame);
      }
    } catch (...) {
      // A candidate whose task ended abnormally keeps its null.
    }
  }
  return frames;
}

}  // namespace zorvik::broll
