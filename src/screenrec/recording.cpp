#include "screenrec/recording.hpp"

#include "core/jobs.hpp"
#include "core/record.hpp"
#include "core/subprocess.hpp"
#include "core/write_atomic.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/preview_frames.hpp"
#include "media/tool_location.hpp"
#include "screenrec/frame_card.hpp"
#include "screenrec/page_eval.hpp"
#include "screenrec/page_session.hpp"
#include "screenrec/pool_task.hpp"
#include "screenrec/screencast.hpp"
#include "screenrec/screenrec_texts.hpp"
#include "screenrec/step.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <optional>

namespace zorvik::screenrec {
namespace {

using namespace std::chrono_literals;
constexpr auto kLeadIn = 600ms;
constexpr auto kTail = 900ms;
constexpr auto kRaceLook = 25ms;
constexpr std::string_view kHideCursor = "window.__zvrec && window.__zvrec.hideCursor()";
constexpr std::string_view kClearRing = "window.__zvrec && window.__zvrec.clearRing()";

core::AppError recording_browser_error(std::string message) {
  return core::app_error_new("browser", std::move(message));
}

std::string rect_number(double value) {
  const double rounded = std::round(value);
  if (!(rounded > 0)) {
    return "0";
  }
  return fmt::format("{:.0f}", std::min(rounded, 4294967295.0));
}

// The capture machinery of one run and its clean end: whatever way the run leaves, the pump is
// stopped, the encoder killed and both tasks finished before the encoder's handle goes.
class Capture {
 public:
  explicit Capture(core::Subprocess encoder) : encoder_(std::move(encoder)) {}
  Capture(const Capture&) = delete;
  Capture& operator=(const Capture&) = delete;
  ~Capture() {
    if (pump_.stop) {
      pump_.stop->drop();
    }
    if (writer_.valid() || pump_.done.valid()) {
      encoder_.kill_group(core::KillMode::immediate);
      channel_->close_receiver();
    }
    if (pump_.done.valid()) {
      pump_.done.wait();
    }
    if (writer_.valid()) {
      writer_.wait();
    }
    encoder_.kill_group(core::KillMode::immediate);
    encoder_.wait();
  }

  void start(const PageSession& session, std::uint32_t fps) {
    writer_ = spawn_frame_writer(encoder_, channel_);
    pump_ =
        start_frame_pump(session.browser->shared_connection(), session.tab_session, fps, channel_);
  }

  // Waits for the first frame for as long as the pump runs (on a busy machine the first picture
  // may take a while, and a browser that has gone ends the pump) and the job is not cancelled.
  enum class FirstFrame { came, pump_ended, cancelled };
  FirstFrame wait_first_frame(const core::CancelFlag& cancel) {
    while (!pump_.frames->wait_for(kRaceLook)) {
      if (cancel.is_set()) {
        return FirstFrame::cancelled;
      }
      if (pump_.done.wait_for(0ms) == std::future_status::ready) {
        return pump_.frames->wait_for(0ms) ? FirstFrame::came : FirstFrame::pump_ended;
      }
    }
    return FirstFrame::came;
  }

  // Stops the pump at `stop_time` and answers its end.
  std::expected<PumpResult, std::string> stop(double stop_time) {
    pump_.stop->send(stop_time);
    try {
      return pump_.done.get();
    } catch (const std::exception& error) {
      return std::unexpected(std::string(error.what()));
    }
  }

  std::expected<std::expected<std::uint64_t, std::string>, std::string> writer_end() {
    try {
      return writer_.get();
    } catch (const std::exception& error) {
      return std::unexpected(std::string(error.what()));
    }
  }

  void kill() { encoder_.kill_group(core::KillMode::immediate); }
  core::Subprocess& encoder() { return encoder_; }

 private:
  core::Subprocess encoder_;
  std::shared_ptr<FrameChannel> channel_ = std::make_shared<FrameChannel>();
  std::future<std::expected<std::uint64_t, std::string>> writer_;
  PumpHandle pump_;
};

// One step, raced against the cancel flag. The step runs on the pool holding its own share of
// the session; a step left behind by a cancel ends at once, since its page's calls and pauses
// end with the flag.
core::Result<StepOutcome> perform_step(const RecordingPlan& plan, const Page& page,
                                       const Step& step, std::size_t index) {
  auto done = run_on_pool<std::expected<StepOutcome, std::string>>(
      [session = plan.session, page, step] { return run_step(*session, page, step); });
  while (done.wait_for(kRaceLook) != std::future_status::ready) {
    if (plan.job.cancel.is_set()) {
      return std::unexpected(core::cancelled_error());
    }
  }
  std::expected<StepOutcome, std::string> outcome;
  try {
    outcome = done.get();
  } catch (const std::exception& error) {
    outcome = std::unexpected(std::string(error.what()));
  }
  if (!outcome) {
    if (plan.job.cancel.is_set()) {
      return std::unexpected(core::cancelled_error());
    }
    return std::unexpected(core::app_error_new(
        "step_failed", fmt::format(texts::kStepFailed, index + 1, outcome.error())));
  }
  return std::move(*outcome);
}

// The lead-in, the steps with their pacing, and the tail.
core::Status play_steps(const RecordingPlan& plan, const Page& page,
                        std::vector<TimelineStep>& timeline) {
  const core::CancelFlag& cancel = plan.job.cancel;
  if (auto slept = sleep_or_cancel(kLeadIn, cancel); !slept) {
    return slept;
  }
  const std::size_t count = plan.steps.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Step& step = plan.steps[i];
    if (auto checked = core::check_cancelled(cancel); !checked) {
      return checked;
    }
    plan.job.progress.report("record", step_progress_pct(i, count),
                             step_progress_message(i, count, step.say));
    const double start = unix_seconds_now();
    auto outcome = perform_step(plan, page, step, i);
    if (!outcome) {
      return std::unexpected(std::move(outcome.error()));
    }
    const StepPacing pacing = step_pacing(step);
    const double remaining =
        static_cast<double>(pacing.speech_ms + pacing.pad_ms) / 1000.0 + start - unix_seconds_now();
    if (remaining > 0) {
      const auto hold = std::chrono::milliseconds(static_cast<std::int64_t>(remaining * 1000.0));
      if (auto slept = sleep_or_cancel(hold, cancel); !slept) {
        return slept;
      }
    }
    const ActionKind kind = step.action.kind;
    if (kind == ActionKind::none || kind == ActionKind::scroll || kind == ActionKind::wait) {
      (void)page_eval(page, kClearRing);
    }
    TimelineStep entry;
    entry.index = i;
    entry.id = step.id;
    entry.start = start;
    entry.end = unix_seconds_now();
    entry.say = step.say;
    entry.action = kind;
    entry.speech_ms = pacing.speech_ms;
    entry.speech_estimated = pacing.estimated;
    if (outcome->target_css) {
      entry.target_css = outcome->target_css;
      entry.target_box = target_box(plan.layout, *outcome->target_css);
    }
    entry.url = outcome->url;
    timeline.push_back(std::move(entry));
  }
  (void)page_eval(page, kHideCursor);
  return sleep_or_cancel(kTail, cancel);
}

std::vector<std::string> poster_args(const std::filesystem::path& video,
                                     const std::filesystem::path& poster, double time) {
  auto args = media::ffmpeg_base_args();
  args.insert(args.end(), {"-ss", media::seek_text(time)});
  const auto door = media::media_input(video);
  args.insert(args.end(), door.begin(), door.end());
  args.insert(args.end(), {"-frames:v", "1", "-q:v", "3", poster.string()});
  return args;
}

}  // namespace

const core::record::Table& RecordResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&RecordResult::video>("video"),
      record::written<&RecordResult::timeline_path>("timelinePath"),
      record::written<&RecordResult::poster>("poster"),
      record::written<&RecordResult::duration>("duration"),
      record::written<&RecordResult::width>("width"),
      record::written<&RecordResult::height>("height"),
      record::written<&RecordResult::fps>("fps"),
      record::written<&RecordResult::timeline>("timeline"),
  };
  static constexpr record::Table kTable{"RecordResult", kFields};
  return kTable;
}

core::Status sleep_or_cancel(std::chrono::milliseconds duration, const core::CancelFlag& cancel) {
  if (cancel.wait_for(std::max(duration, 0ms))) {
    return std::unexpected(core::cancelled_error());
  }
  return {};
}

std::vector<std::string> build_encoder_args(const RecordLayout& layout, std::uint32_t fps,
                                            const std::filesystem::path& card,
                                            const std::filesystem::path& video) {
  const std::string rate = std::to_string(fps);
  const RectF& screen = layout.screen;
  const std::string graph = fmt::format(
      "[0:v]scale={}:{}:flags=lanczos,setsar=1[page];color=c=0x0f172a:s={}x{}:r={}[bg];"
      "[bg][page]overlay={}:{}:shortest=1[base];[1:v]format=rgba[card];"
      "[base][card]overlay=0:0:shortest=1,scale=out_range=tv,format=yuv420p[v]",
      rect_number(screen.w), rect_number(screen.h), layout.width, layout.height, rate,
      rect_number(screen.x), rect_number(screen.y));
  auto args = media::ffmpeg_base_args();
  args.insert(args.end(), {"-framerate", rate, "-c:v", "mjpeg"});
  const auto frames = media::stdin_input("image2pipe");
  args.insert(args.end(), frames.begin(), frames.end());
  args.insert(args.end(), {"-loop", "1", "-framerate", rate});
  const auto card_input = media::media_input(card);
  args.insert(args.end(), card_input.begin(), card_input.end());
  args.insert(args.end(), {"-filter_complex",
                           graph,
                           "-map",
                           "[v]",
                           "-an",
                           "-c:v",
                           "libx264",
                           "-preset",
                           "veryfast",
                           "-crf",
                           "18",
                           "-pix_fmt",
                           "yuv420p",
                           "-r",
                           rate,
                           "-fps_mode",
                           "cfr",
                           "-g",
                           std::to_string(std::uint64_t{fps} * 2),
                           "-color_range",
                           "tv",
                           "-colorspace",
                           "bt709",
                           "-color_primaries",
                           "bt709",
                           "-color_trc",
                           "bt709",
                           "-movflags",
                           "+faststart",
                           video.string()});
  return args;
}

double poster_time(const RecordingTimeline& timeline) {
  if (timeline.steps.empty()) {
    return 0;
  }
  const TimelineStep& first = timeline.steps.front();
  const double middle = (first.start + first.end) / 2;
  return std::max(0.0, std::min(middle, timeline.duration - 0.05));
}

core::Result<RecordResult> run_recording(const RecordingPlan& plan) {
  auto ffmpeg = media::ffmpeg_path();
  if (!ffmpeg) {
    return std::unexpected(std::move(ffmpeg.error()));
  }
  const core::JobProgress& progress = plan.job.progress;
  const PageSession& session = *plan.session;
  progress.report("load", 6, std::string(texts::kPageOpened));

  auto card = draw_frame_card(session, plan.bg_from, plan.bg_to, plan.host);
  if (!card) {
    return std::unexpected(
        recording_browser_error(fmt::format(texts::kCardDrawFailed, card.error())));
  }
  if (auto written = core::write_atomic(plan.card_path, *card, texts::kSaveCard); !written) {
    return std::unexpected(std::move(written.error()));
  }

  core::SubprocessOptions options;
  options.program = ffmpeg->string();
  options.args = build_encoder_args(plan.layout, plan.fps, plan.card_path, plan.video_path);
  options.stdin_mode = core::StdinMode::pipe;
  options.stderr_options = core::OutputOptions::captured();
  auto encoder = core::Subprocess::start(std::move(options));
  if (!encoder) {
    return std::unexpected(core::app_error_io(texts::kStartFfmpeg, encoder.error().message()));
  }
  Capture capture(std::move(*encoder));
  capture.start(session, plan.fps);

  Page page = session.page();
  page.cancel = plan.job.cancel;
  const Page control = session.page();  // the stop's calls, which a cancel must not cut
  if (auto started = page_call(
          control, "Page.startScreencast",
          screencast_params(plan.layout.viewport_w, plan.layout.viewport_h, plan.layout.dpr));
      !started) {
    return std::unexpected(
        recording_browser_error(fmt::format(texts::kScreencastStartFailed, started.error())));
  }
  (void)page_eval(control, kHideCursor);
  if (const auto first = capture.wait_first_frame(plan.job.cancel);
      first != Capture::FirstFrame::came) {
    (void)page_call(control, "Page.stopScreencast", nlohmann::json::object());
    if (first == Capture::FirstFrame::cancelled) {
      return std::unexpected(core::cancelled_error());
    }
    return std::unexpected(recording_browser_error(std::string(texts::kNoScreencastFrames)));
  }

  std::vector<TimelineStep> steps;
  const core::Status played = play_steps(plan, page, steps);

  const double stop_time = unix_seconds_now();
  (void)page_call(control, "Page.stopScreencast", nlohmann::json::object());
  auto pumped = capture.stop(stop_time);
  if (!pumped) {
    return std::unexpected(core::app_error_new("internal", std::move(pumped.error())));
  }
  if (!played) {
    return std::unexpected(played.error());
  }
  if (!*pumped) {
    return std::unexpected(
        recording_browser_error(fmt::format(texts::kScreencastFailed, pumped->error())));
  }
  const ScreencastStats stats = **pumped;
  progress.report("encode", 90, std::string(texts::kEncoding));

  auto writer = capture.writer_end();
  if (!writer) {
    return std::unexpected(core::app_error_new("internal", std::move(writer.error())));
  }
  while (!capture.encoder().wait_for(kRaceLook)) {
    if (plan.job.cancel.is_set()) {
      capture.kill();
      return std::unexpected(core::cancelled_error());
    }
  }
  const core::SubprocessResult& encoded = capture.encoder().wait();
  if (encoded.exit_code != 0 || !*writer) {
    const std::string writer_error = *writer ? std::string() : writer->error();
    return std::unexpected(media::ffmpeg_failed_error(
        "encode", fmt::format("{}\n{}", encoded.stderr_text, writer_error)));
  }

  RecordingTimeline timeline;
  timeline.url = plan.url;
  timeline.layout = plan.layout;
  timeline.fps = plan.fps;
  timeline.duration = video_duration(stats.written, plan.fps);
  timeline.mode = plan.mode;
  rebase_timeline(steps, stats.first_frame_time.value_or(stop_time), timeline.duration);
  timeline.steps = std::move(steps);
  timeline.echoed_writes = session.tally->echoed_writes.load();
  timeline.frames_received = stats.received;
  timeline.frames_duplicated = stats.duplicated;
  timeline.recorded_at = utc_timestamp();

  const auto timeline_path = plan.folder / "timeline.json";
  if (auto written =
          core::write_atomic(timeline_path, serialize_timeline(timeline), texts::kSaveTimeline);
      !written) {
    return std::unexpected(std::move(written.error()));
  }
  (void)core::write_atomic(plan.folder / "steps.json", serialize_steps(plan.steps),
                           texts::kSaveSteps);

  progress.report("poster", 97, std::string(texts::kMakingPoster));
  const auto poster = plan.folder / "poster.jpg";
  media::FfmpegRun poster_run;
  poster_run.program = *ffmpeg;
  poster_run.args = poster_args(plan.video_path, poster, poster_time(timeline));
  poster_run.step = "poster";
  poster_run.cancel = plan.job.cancel;
  if (auto made = media::run_ffmpeg(poster_run); !made) {
    return std::unexpected(std::move(made.error()));
  }
  progress.report("done", 100, std::string(texts::kRecorded));

  RecordResult result;
  result.video = plan.video_path;
  result.timeline_path = timeline_path;
  result.poster = poster;
  result.duration = timeline.duration;
  result.width = plan.layout.width;
  result.height = plan.layout.height;
  result.fps = plan.fps;
  result.timeline = std::move(timeline);
  return result;
}

}  // namespace zorvik::screenrec
