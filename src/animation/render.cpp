/*
 * Renders a checked scene request into an MP4 in two halves. The first, prepare_animation_render,
 * validates the request, stores the source, and then answers from an existing video or fills a
 * RenderPlan; the second, run_animation_render, carries that plan out. Frames travel one at a time
 * as PNG bytes from the page session into the stdin of an ffmpeg process, which writes a part file
 * that takes the final name after a successful exit. RunLimit gives the browser and the encoder
 * one abort flag, and its recorded reason replaces the error that the killed processes leave
 * behind.
 */
#include "animation/render.hpp"

#include "animation/animation_texts.hpp"
#include "animation/sandbox/page_sandbox.hpp"
#include "animation/sources.hpp"
#include "core/atomic_file.hpp"
#include "core/subprocess.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "files/beneath.hpp"
#include "media/colour_space.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/tool_location.hpp"
#include "storage/data_dir.hpp"
#include "web/browser.hpp"
#include "web/browser_temp.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <fmt/format.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace zorvik::animation {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view kAnimations = "animations";
// Counts from the moment stdin is closed, so it covers the encoder's last work and not the frames.
// The limit of the whole run may still cut it short.
constexpr auto kEncoderFinishLimit = 120s;
constexpr std::size_t kEncoderStderrKeep = 16'384;
constexpr auto kProfileRemoveLimit = 5s;
// Ten failed attempts pause for 3 seconds in all, so the 5 second limit matters when the removals
// themselves are slow.
constexpr int kProfileRemoveAttempts = 10;
constexpr auto kProfileRemovePause = 300ms;

// Why a run was given up before it ended by itself.
enum class Abandoned : std::uint8_t { none = 0, cancelled, timed_out };

// Races the run against the job's cancel flag and the run's time limit: whichever comes first
// sets the abort flag, which kills the browser and the encoder, so the run ends at once.
class RunLimit {
 public:
  // The deadline is an absolute time, so whatever the caller did before building this object
  // already counts against it.
  RunLimit(const core::CancelFlag& job_cancel, std::chrono::steady_clock::time_point deadline)
      : deadline_(deadline) {
    // The callback and the timer thread both hold `this`, so finish() must release the one and
    // join the other before the object goes away.
    cancel_watch_ = job_cancel.on_cancel([this] { give_up(Abandoned::cancelled); });
    timer_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      // With a predicate, wait_until answers the predicate's value at the deadline: false means
      // the time ran out while the run was still going. The lock is dropped first because give_up
      // takes the same mutex, which is not recursive.
      if (!changed_.wait_until(lock, deadline_, [&] { return finished_; })) {
        lock.unlock();
        give_up(Abandoned::timed_out);
      }
    });
  }
  RunLimit(const RunLimit&) = delete;
  RunLimit& operator=(const RunLimit&) = delete;
  // A second finish() after an explicit one does no harm: the timer is no longer joinable and the
  // subscription is already empty.
  ~RunLimit() { finish(); }

  // Hand this flag, not the job's own, to whatever must stop with the run: the job's flag knows
  // nothing of the time limit.
  core::CancelFlag abort_flag() const { return abort_.flag(); }

  // Stops watching; answers why the run was given up, if it was.
  Abandoned finish() {
    {
      // Set under the mutex so the timer cannot miss it between testing the predicate and going to
      // sleep. From here on give_up records nothing, so a cancel that arrives late does not change
      // the outcome of a run that has ended.
      std::lock_guard lock(mutex_);
      finished_ = true;
    }
    changed_.notify_all();
    if (timer_.joinable()) {
      // Joined without holding mutex_, which the timer needs in order to wake and leave its wait.
      timer_.join();
    }
    // Also released outside the lock, because the cancel callback takes mutex_ in give_up.
    cancel_watch_ = {};
    std::lock_guard lock(mutex_);
    return reason_;
  }

 private:
  // The first reason wins. A run cancelled at 10 seconds stays cancelled even if the deadline
  // passes while it is being torn down.
  void give_up(Abandoned reason) {
    {
      std::lock_guard lock(mutex_);
      if (reason_ != Abandoned::none || finished_) {
        return;
      }
      reason_ = reason;
    }
    // Raised after the mutex is released, so whatever reacts to the flag does not run under this
    // lock.
    abort_.set();
  }

  std::chrono::steady_clock::time_point deadline_;
  core::CancelSource abort_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool finished_ = false;               // guarded by mutex_
  Abandoned reason_ = Abandoned::none;  // guarded by mutex_
  core::CancelSubscription cancel_watch_;
  std::thread timer_;
};

// ffmpeg applies options to the next input or output named after them, so the order of the blocks
// is part of the meaning.
std::vector<std::string> encoder_args(std::uint32_t fps, const fs::path& output) {
  const std::string rate = std::to_string(fps);
  auto args = media::ffmpeg_base_args();
  // Before the input, `-c:v png` picks the decoder and `-framerate` gives the piped pictures their
  // timing. The later `-c:v libx264` picks the encoder.
  args.insert(args.end(), {"-framerate", rate, "-c:v", "png"});
  const auto door = media::stdin_input("image2pipe");
  args.insert(args.end(), door.begin(), door.end());
  // yuv420p halves the colour planes in both directions, which is why the request check insists on
  // even sides. The key frame distance is two seconds: 60 frames at 30 fps.
  args.insert(args.end(), {"-an", "-vf", media::bt709_yuv_filter(), "-c:v", "libx264", "-preset",
                           "veryfast", "-crf", "17", "-tune", "animation", "-pix_fmt", "yuv420p",
                           "-r", rate, "-fps_mode", "cfr", "-g", std::to_string(2 * fps)});
  const auto tags = media::bt709_tag_args();
  args.insert(args.end(), tags.begin(), tags.end());
  // `+faststart` moves the index to the front of the file so playback can begin before all of it
  // is read. The container is named outright, so it does not depend on the part file's name.
  args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4", output.string()});
  return args;
}

struct RunOutcome {
  std::uint64_t blocked = 0;
};

// Browser, frames and encoder; the part file holds the video when it succeeds.
core::Result<RunOutcome> render_sandbox(const RenderPlan& plan, const fs::path& profile,
                                        const fs::path& temp, const fs::path& part,
                                        const core::JobContext& job,
                                        const core::CancelFlag& abort) {
  const RenderParams& params = plan.params;
  auto opened = TRY_MAP(open_page_session({.browser_path = plan.browser_path,
                                           .profile_dir = profile,
                                           .temp_dir = temp,
                                           .width = params.width,
                                           .height = params.height,
                                           .document = params.document,
                                           .abort = abort}),
                        sandbox_error_to_app);
  SandboxSession& session = *opened;

  // Shared with the output callback below, so the buffer lives as long as either side still uses
  // it.
  auto tail = std::make_shared<media::StderrTail>(kEncoderStderrKeep);
  core::SubprocessOptions options;
  options.program = plan.ffmpeg.string();
  options.args = encoder_args(params.fps, part);
  options.stdin_mode = core::StdinMode::pipe;
  options.stderr_options =
      core::OutputOptions::chunks([tail](std::string_view chunk) { tail->append(chunk); });
  options.cancel = abort;
  // No grace period: an aborted encoder's output is thrown away, so there is nothing for it to
  // finish.
  options.kill_grace = 0ms;
  auto started = core::Subprocess::start(std::move(options));
  if (!started) {
    close_page_session(session);
    return std::unexpected(core::app_error_io(texts::kStartFfmpeg, started.error().error));
  }
  core::Subprocess& encoder = *started;

  std::optional<SandboxError> stopped;
  for (std::uint32_t i = 0; i < plan.frames; ++i) {
    // Looks at the job's flag alone. A time-out shows up instead as a failed capture or write once
    // the abort flag has stopped the processes, and run_animation_render then puts the right
    // reason in place.
    if (job.cancel.is_set()) {
      stopped = SandboxError::cancelled();
      break;
    }
    // Computed from the index rather than by adding up steps, so rounding does not build up: frame
    // 45 at 30 fps is exactly 1.5 seconds.
    const double t = static_cast<double>(i) / static_cast<double>(params.fps);
    auto frame = capture_frame(session, t);
    if (!frame) {
      stopped = std::move(frame.error());
      break;
    }
    // A failed write means the encoder no longer takes input, so capturing further frames would be
    // wasted.
    if (!encoder.write_stdin(*frame)) {
      stopped = SandboxError::browser(std::string(texts::kFramesToFfmpegFailed) +
                                      std::make_error_code(std::errc::broken_pipe).message());
      break;
    }
    // Frames fill the range from 3 to 98 percent: after 150 of 300 frames the report is 3 + 95 ×
    // 0.5 = 50.5.
    job.progress.report("animation",
                        3.0 + 95.0 * std::min(1.0, static_cast<double>(i + 1) / plan.frames),
                        fmt::format(texts::kFramesProgress, i + 1, plan.frames));
  }
  RunOutcome outcome{blocked_count(session)};
  // The browser is closed before the encoder is waited for, since no more frames are needed from
  // it.
  close_page_session(session);
  if (stopped) {
    // stdin is still open here, so a plain wait would hang on an encoder that expects more frames.
    // Kill first, then wait for it to be gone.
    encoder.kill_group(core::KillMode::immediate);
    encoder.wait();
    return std::unexpected(sandbox_error_to_app(*stopped));
  }
  // End of input is what tells ffmpeg to flush its last frames and write the index.
  encoder.close_stdin();
  if (!encoder.wait_for(kEncoderFinishLimit)) {
    return std::unexpected(
        core::app_error_new("ffmpeg_failed", std::string(texts::kFfmpegTooSlow)));
  }
  const core::SubprocessResult& ended = encoder.wait();
  if (!ended.success()) {
    return std::unexpected(media::ffmpeg_failed_error("animation", tail->text()));
  }
  return outcome;
}

// Best effort: a leftover profile does not fail the render. Browser processes that are still
// exiting can write into the folder while it is being deleted, hence the repeated attempts.
void remove_profile(const fs::path& profile) {
  const auto deadline = std::chrono::steady_clock::now() + kProfileRemoveLimit;
  for (int attempt = 0; attempt < kProfileRemoveAttempts; ++attempt) {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link still counts as something to
    // remove.
    if (!fs::exists(fs::symlink_status(profile, error))) {
      return;
    }
    fs::remove_all(profile, error);
    if (!error) {
      return;
    }
    // Gives up early when the next pause would end past the deadline, rather than sleeping and
    // then finding out.
    if (std::chrono::steady_clock::now() + kProfileRemovePause > deadline) {
      return;
    }
    std::this_thread::sleep_for(kProfileRemovePause);
  }
}

std::uint64_t file_size_or_zero(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : size;
}

// Common to the cached and the fresh answer. It fills what follows from the plan; `cached`,
// `size`, `blocked` and `elapsed_ms` keep their defaults for the caller to set.
RenderResult reply_for(const RenderPlan& plan) {
  const RenderParams& params = plan.params;
  RenderResult reply;
  reply.rel_path = fmt::format("{}/{}.mp4", kAnimations, params.key);
  reply.html_rel_path = fmt::format("{}/{}.html", kAnimations, params.key);
  reply.path = (plan.project / reply.rel_path).string();
  reply.frames = plan.frames;
  reply.duration_sec = params.duration_sec;
  reply.width = params.width;
  reply.height = params.height;
  reply.fps = params.fps;
  return reply;
}

}  // namespace

core::Result<fs::path> animation_profile_root() {
  auto data = storage::resolve_app_data_dir();
  if (!data) {
    return std::unexpected(web::app_data_dir_error(data.error()));
  }
  return *data / "animation" / "profiles";
}

core::Result<std::variant<RenderResult, RenderPlan>> prepare_animation_render(
    std::string_view project_dir, RenderParams params) {
  auto project = TRY(files::require_project_in_use(project_dir));
  // Comes before the folder and the source file are touched, so a refused request leaves nothing
  // new in the project.
  TRY(check_render_request(params));
  RenderPlan plan;
  plan.project = project.folder;
  plan.frames = frame_count(params.fps, params.duration_sec);
  // The files below are reached through this folder's descriptor, so they stay in the folder that
  // was opened even if its path is changed meanwhile.
  auto folder = files::open_folder_beneath(plan.project, kAnimations, true);
  if (!folder) {
    return std::unexpected(
        files::folder_beneath_error(folder.error(), texts::kMakeAnimationsFolder));
  }
  plan.animations = folder->path();
  // The stored source is the scene's first version: a later render of the key never rewrites it.
  const std::string html = params.key + ".html";
  struct stat existing {};
  // Links are not followed, so a link with this name counts as an existing source and is left
  // alone.
  if (::fstatat(folder->fd(), html.c_str(), &existing, AT_SYMLINK_NOFOLLOW) != 0) {
    if (auto written =
            core::write_file_replace_in(folder->fd(), folder->path(), html, params.source);
        !written) {
      return std::unexpected(core::app_error_io(texts::kSaveDocument, written.error().error));
    }
  }
  allow_asset_folder(folder->path());

  const std::string video = params.key + ".mp4";
  // The key alone decides a hit: the document, size and rate of this request are not compared with
  // those of the stored video, and the reply repeats the request's own numbers.
  if (!params.force && files::is_regular_file_in(*folder, video)) {
    struct stat info {};
    // An empty file is no hit and is rendered again.
    if (::fstatat(folder->fd(), video.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
        info.st_size > 0) {
      // Must come before reply_for, which reads the key and the sizes from the plan.
      plan.params = std::move(params);
      RenderResult reply = reply_for(plan);
      reply.cached = true;
      reply.size = static_cast<std::uint64_t>(info.st_size);
      return reply;
    }
  }

  // Looked up after the cache, so a finished video is answered even on a machine without a
  // browser.
  auto browser = web::find_browser();
  if (!browser) {
    return std::unexpected(core::app_error_new("no_browser", std::string(texts::kNoBrowser)));
  }
  plan.browser_path = browser->path;
  plan.ffmpeg = TRY(media::ffmpeg_path());
  plan.profile_root = TRY(animation_profile_root());
  plan.params = std::move(params);
  // Moved last, once nothing can fail any more. On the earlier returns the local `project` gives
  // up its hold by itself.
  plan.hold.emplace(std::move(project));
  return plan;
}

core::Result<RenderResult> run_animation_render(const RenderPlan& plan,
                                                const core::JobContext& job) {
  job.progress.report("animation", 1, std::string(texts::kOpeningOfflineBrowser));
  // Taken before the browser starts, so both the time limit and the reported elapsed time include
  // the launch.
  const auto started = std::chrono::steady_clock::now();
  // A new id for each run keeps two renders at the same time out of each other's browser profile.
  const fs::path profile = plan.profile_root / new_anim_id();
  const fs::path video = plan.animations / (plan.params.key + ".mp4");
  // A name unique to this call, made afresh: two renders of one key never share a part file.
  auto part = core::TempOutput::create(video, "part.mp4", core::TempNaming::fixed);
  if (!part) {
    return std::unexpected(core::app_error_io(texts::kSaveAnimation, part.error()));
  }
  // The browser's own temporary folder goes with the run, whichever way the run ends.
  auto temp = web::BrowserTempFolder::create();
  if (!temp) {
    return std::unexpected(core::app_error_io(texts::kMakeTempFolder, temp.error()));
  }
  const double limit_secs = render_time_limit_secs(plan.frames);
  // Holds a placeholder error, because a Result cannot be empty. It is overwritten inside the
  // block below.
  core::Result<RunOutcome> run = std::unexpected(core::AppError{});
  Abandoned abandoned = Abandoned::none;
  {
    RunLimit limit(job.cancel, started + std::chrono::duration_cast<std::chrono::nanoseconds>(
                                             std::chrono::duration<double>(limit_secs)));
    run = render_sandbox(plan, profile, temp->path(), part->path(), job, limit.abort_flag());
    // Called before the result is judged, so the reason is settled and the timer thread has ended.
    abandoned = limit.finish();
  }
  // Replaces whatever render_sandbox returned. A killed browser would otherwise read as a browser
  // fault, and a success that crossed a cancel is still reported as cancelled, without committing
  // the video.
  if (abandoned == Abandoned::cancelled) {
    run = std::unexpected(core::app_error_new("cancelled", std::string(texts::kCancelled)));
  } else if (abandoned == Abandoned::timed_out) {
    run = std::unexpected(core::app_error_new(
        "timeout", fmt::format(texts::kRenderTooLong, static_cast<std::uint64_t>(limit_secs))));
  }
  // Stands before the TRY so the profile is removed after a failed run too.
  remove_profile(profile);
  const RunOutcome outcome = TRY(run);
  // commit() answers an error code that tests false on success. Until then a video already stored
  // under this key is untouched by the run.
  if (const auto moved = part->commit()) {
    return std::unexpected(core::app_error_io(texts::kSaveAnimation, moved));
  }
  RenderResult reply = reply_for(plan);
  reply.blocked = outcome.blocked;
  reply.size = file_size_or_zero(video);
  reply.elapsed_ms =
      static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - started)
                                     .count());
  return reply;
}

}  // namespace zorvik::animation
