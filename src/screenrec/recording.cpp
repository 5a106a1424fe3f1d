/*
 * Films a browser tab while a script of steps plays in it, and leaves an MP4, a poster and a
 * timeline. Frames travel from the browser's screencast to the pump, through a shared channel to
 * the writer, and into ffmpeg's standard input; ffmpeg lays them under a card drawn beforehand.
 * Starting goes from the far end back (encoder, writer, pump, screencast) so that a receiver is in
 * place for the first frame, and stopping goes from the screencast forward. Step times are taken
 * as Unix seconds and become video times once the pump has told when its first frame came. The
 * Capture object owns the moving parts, so an early return at any point after its making still
 * shuts them down.
 */
#include "screenrec/recording.hpp"

#include "core/jobs.hpp"
#include "core/record.hpp"
#include "core/subprocess.hpp"
#include "core/try.hpp"
#include "core/write_atomic.hpp"
#include "media/colour_space.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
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
// The picture is held 0.6 s before the first step and, with the tail, 0.9 s after the last one.
constexpr auto kLeadIn = 600ms;
constexpr auto kTail = 900ms;
constexpr auto kRaceLook = 25ms;
// The leading test makes the script do nothing on a page where the helper object is absent,
// instead of throwing.
constexpr std::string_view kHideCursor = "window.__zvrec && window.__zvrec.hideCursor()";
constexpr std::string_view kClearRing = "window.__zvrec && window.__zvrec.clearRing()";

core::AppError recording_browser_error(std::string message) {
  return core::app_error_new("browser", std::move(message));
}

// Writes a size or position as a whole number for the filter graph: 12.5 gives "13" and -3 gives
// "0". The negated comparison also sends NaN to "0", which a plain "<= 0" would let through; the
// upper bound is the largest unsigned 32-bit value.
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
  // Runs after good and bad runs alike. After a complete run both futures have been emptied by
  // get() and are no longer valid, so the middle steps are skipped. After an early return the
  // order matters: stop the pump, break what the tasks may be blocked on, then wait for them.
  ~Capture() {
    if (pump_.stop) {
      pump_.stop->drop();
    }
    // Must come before the waits below. The writer can be stuck writing into ffmpeg's full input
    // pipe, which ends when ffmpeg dies, and closing the receiving end tells the pump that its
    // frames are no longer wanted.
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
    // Also covers a Capture that was made but never started, where ffmpeg would otherwise sit
    // waiting for input. The wait collects the process before its handle is destroyed.
    encoder_.kill_group(core::KillMode::immediate);
    encoder_.wait();
  }

  void start(const PageSession& session, std::uint32_t fps) {
    // The writer goes first, so the channel already has a reader when the pump begins to fill it.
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
        // The pump may deliver a frame and end between two looks. Asking once more without waiting
        // tells that case from a pump that ended with nothing.
        return pump_.frames->wait_for(0ms) ? FirstFrame::came : FirstFrame::pump_ended;
      }
    }
    return FirstFrame::came;
  }

  // Stops the pump at `stop_time` and answers its end.
  std::expected<PumpResult, std::string> stop(double stop_time) {
    // The time is sent first, because get() then blocks until the pump has ended. The outer error
    // means the pump's task threw; a failure the pump reports itself is inside the PumpResult.
    // get() empties the future, so this can be called once.
    pump_.stop->send(stop_time);
    try {
      return pump_.done.get();
    } catch (const std::exception& error) {
      return std::unexpected(std::string(error.what()));
    }
  }

  // Blocks until the writer is through, and can be called once. There are two layers of failure:
  // the outer one for a task that threw, the inner one for a writer that could not finish its
  // work. finish_encoding reports them as different errors.
  std::expected<std::expected<std::uint64_t, std::string>, std::string> writer_end() {
    try {
      return writer_.get();
    } catch (const std::exception& error) {
      return std::unexpected(std::string(error.what()));
    }
  }

  // Ends ffmpeg without waiting for it; the destructor does the waiting.
  void kill() { encoder_.kill_group(core::KillMode::immediate); }
  core::Subprocess& encoder() { return encoder_; }

 private:
  core::Subprocess encoder_;
  // Shared because the writer and the pump work on it from their own tasks.
  std::shared_ptr<FrameChannel> channel_ = std::make_shared<FrameChannel>();
  std::future<std::expected<std::uint64_t, std::string>> writer_;
  PumpHandle pump_;
};

// One step, raced against the cancel flag. The step runs on the pool holding its own share of
// the session; a step left behind by a cancel ends at once, since its page's calls and pauses
// end with the flag.
core::Result<StepOutcome> perform_step(const RecordingPlan& plan, const Page& page,
                                       const Step& step, std::size_t index) {
  // The page and the step are copied and the session is shared, since after a cancel the work may
  // outlive the plan it came from.
  auto done = run_on_pool<std::expected<StepOutcome, std::string>>(
      [session = plan.session, page, step] { return run_step(*session, page, step); });
  while (done.wait_for(kRaceLook) != std::future_status::ready) {
    if (plan.job.cancel.is_set()) {
      return std::unexpected(core::cancelled_error());
    }
  }
  std::expected<StepOutcome, std::string> outcome;
  // Something thrown inside the step is turned into its text and then handled like a failure the
  // step returned.
  try {
    outcome = done.get();
  } catch (const std::exception& error) {
    outcome = std::unexpected(std::string(error.what()));
  }
  if (!outcome) {
    // A cancel makes the step's page calls fail, so the step may end with an error of its own
    // before the loop above sees the flag. Without this second look the user would be told that a
    // step failed when they had cancelled.
    if (plan.job.cancel.is_set()) {
      return std::unexpected(core::cancelled_error());
    }
    // Steps are counted from 0 in the code and from 1 in the message, so index 2 is reported as
    // step 3.
    return std::unexpected(core::app_error_new(
        "step_failed", fmt::format(texts::kStepFailed, index + 1, outcome.error())));
  }
  return std::move(*outcome);
}

// The lead-in, the steps with their pacing, and the tail.
core::Status play_steps(const RecordingPlan& plan, const Page& page,
                        std::vector<TimelineStep>& timeline) {
  const core::CancelFlag& cancel = plan.job.cancel;
  // TRY returns from this function on failure, so a cancel skips the remaining steps and the tail.
  // The entries already in the timeline stay with the caller.
  TRY(sleep_or_cancel(kLeadIn, cancel));
  const std::size_t count = plan.steps.size();
  for (std::size_t i = 0; i < count; ++i) {
    const Step& step = plan.steps[i];
    TRY(core::check_cancelled(cancel));
    plan.job.progress.report("record", step_progress_pct(i, count),
                             step_progress_message(i, count, step.say));
    // Taken before the action, so the time the action needs counts towards the time its speech
    // needs.
    const double start = unix_seconds_now();
    const StepOutcome outcome = TRY(perform_step(plan, page, step, i));
    const StepPacing pacing = step_pacing(step);
    // What is left of the speech and its padding after the action. With 2000 ms of speech, 300 ms
    // of padding and an action that took 0.8 s, the picture is held 1.5 s more; an action of 3 s
    // gives -0.7 and no hold.
    const double remaining =
        static_cast<double>(pacing.speech_ms + pacing.pad_ms) / 1000.0 + start - unix_seconds_now();
    if (remaining > 0) {
      const auto hold = std::chrono::milliseconds(static_cast<std::int64_t>(remaining * 1000.0));
      TRY(sleep_or_cancel(hold, cancel));
    }
    // The ring is cleared after the hold, and just for these three kinds of step; after the others
    // this loop leaves it alone. The answer is ignored, as a ring that stays does not fail the
    // recording.
    const ActionKind kind = step.action.kind;
    if (kind == ActionKind::none || kind == ActionKind::scroll || kind == ActionKind::wait) {
      (void)page_eval(page, kClearRing);
    }
    TimelineStep entry;
    entry.index = i;
    entry.id = step.id;
    entry.start = start;
    // Includes the hold, so the entry covers the whole time the step was on screen and not just
    // its action.
    entry.end = unix_seconds_now();
    entry.say = step.say;
    entry.action = kind;
    entry.speech_ms = pacing.speech_ms;
    entry.speech_estimated = pacing.estimated;
    // Both target fields are set together or left empty: the place on the page as the step found
    // it, and the box worked out from it with the layout.
    if (outcome.target_css) {
      entry.target_css = outcome.target_css;
      entry.target_box = target_box(plan.layout, *outcome.target_css);
    }
    entry.url = outcome.url;
    timeline.push_back(std::move(entry));
  }
  (void)page_eval(page, kHideCursor);
  return sleep_or_cancel(kTail, cancel);
}

std::vector<std::string> poster_args(const std::filesystem::path& video,
                                     const std::filesystem::path& poster, double time) {
  auto args = media::ffmpeg_base_args();
  // Given before the input, -ss makes ffmpeg seek in the file instead of decoding and dropping
  // everything up to that time.
  args.insert(args.end(), {"-ss", media::seek_text(time)});
  const auto door = media::media_input(video);
  args.insert(args.end(), door.begin(), door.end());
  // One frame is written. -update 1 lets the image writer use a plain file name, where it would
  // otherwise expect a numbered pattern.
  args.insert(args.end(), {"-frames:v", "1", "-vf", media::jpeg_frame_filter({}), "-q:v", "3",
                           "-update", "1", "-f", "image2", media::ffmpeg_file_arg(poster)});
  return args;
}

}  // namespace

// Ties the members to the names they are written under, so changing a string here changes what
// readers of the result see. Both the array and the table are static, which keeps the returned
// reference valid after the call.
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

// A negative duration becomes zero, so the flag is still looked at and a cancel is still answered.
core::Status sleep_or_cancel(std::chrono::milliseconds duration, const core::CancelFlag& cancel) {
  if (cancel.wait_for(std::max(duration, 0ms))) {
    return std::unexpected(core::cancelled_error());
  }
  return {};
}

// The order of the inputs is part of the graph: the page's frames come first and are [0:v], the
// card comes second and is [1:v]. ffmpeg applies options to the input that follows them, so each
// rate has to stay in front of its own input.
std::vector<std::string> build_encoder_args(const RecordLayout& layout, std::uint32_t fps,
                                            const std::filesystem::path& card,
                                            const std::filesystem::path& video) {
  const std::string rate = std::to_string(fps);
  const RectF& screen = layout.screen;
  // The page and the card are laid together in RGB and converted once, with the matrix the
  // video's tags name: a conversion through the overlays' own BT.601 would shift every colour.
  const std::string graph = fmt::format(
      "[0:v]scale={}:{}:flags=lanczos,setsar=1[page];color=c=0x0f172a:s={}x{}:r={}[bg];"
      "[bg][page]overlay={}:{}:shortest=1:format=rgb[base];[1:v]format=rgba[card];"
      "[base][card]overlay=0:0:shortest=1:format=rgb,{}[v]",
      rect_number(screen.w), rect_number(screen.h), layout.width, layout.height, rate,
      rect_number(screen.x), rect_number(screen.y), media::bt709_yuv_filter());
  auto args = media::ffmpeg_base_args();
  // The piped JPEG pictures carry no times of their own, so ffmpeg gives each one 1/fps of a
  // second: 90 pictures at 30 fps make 3 s. The video keeps real time only if the pictures arrive
  // in that number.
  args.insert(args.end(), {"-framerate", rate, "-c:v", "mjpeg"});
  const auto frames = media::stdin_input("image2pipe");
  args.insert(args.end(), frames.begin(), frames.end());
  // -loop 1 repeats the card without end, and the graph's background colour has no end either.
  // shortest=1 on both overlays stops the video with the page's frames; without it the encoder
  // would not finish.
  args.insert(args.end(), {"-loop", "1", "-framerate", rate});
  const auto card_input = media::media_input(card);
  args.insert(args.end(), card_input.begin(), card_input.end());
  // -g allows at most two seconds between key frames, 60 frames at 30 fps, which keeps seeking
  // quick. The rate is widened to 64 bits before doubling, so the product cannot overflow.
  args.insert(args.end(), {"-filter_complex", graph, "-map", "[v]", "-an", "-c:v", "libx264",
                           "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-r", rate,
                           "-fps_mode", "cfr", "-g", std::to_string(std::uint64_t{fps} * 2)});
  const auto tags = media::bt709_tag_args();
  args.insert(args.end(), tags.begin(), tags.end());
  // Moves the file's index to its front once encoding is done, so a player can begin before it has
  // read the whole file.
  args.insert(args.end(), {"-movflags", "+faststart", video.string()});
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

namespace {

// The card drawn around the page, saved where the encoder reads it.
core::Status save_frame_card(const RecordingPlan& plan) {
  // Drawn with the session's browser, so it has to happen before the screencast starts, and the
  // file must be complete before ffmpeg is launched to read it.
  auto card = draw_frame_card(*plan.session, plan.bg_from, plan.bg_to, plan.host);
  if (!card) {
    return std::unexpected(
        recording_browser_error(fmt::format(texts::kCardDrawFailed, card.error())));
  }
  TRY(core::write_atomic(plan.card_path, *card, texts::kSaveCard));
  return {};
}

// The encoder, reading the page's frames on its standard input and the card from its file.
core::Result<core::Subprocess> start_encoder(const RecordingPlan& plan,
                                             const std::filesystem::path& ffmpeg) {
  // Standard error is captured because finish_encoding puts it into the error when the encode
  // fails.
  core::SubprocessOptions options;
  options.program = ffmpeg.string();
  options.args = build_encoder_args(plan.layout, plan.fps, plan.card_path, plan.video_path);
  options.stdin_mode = core::StdinMode::pipe;
  options.stderr_options = core::OutputOptions::captured();
  auto encoder = core::Subprocess::start(std::move(options));
  if (!encoder) {
    return std::unexpected(core::app_error_io(texts::kStartFfmpeg, encoder.error().message()));
  }
  return std::move(*encoder);
}

// Starts the screencast and waits for its first frame; one that sends none is stopped again.
core::Status start_screencast(const RecordingPlan& plan, const Page& control, Capture& capture) {
  // The pump must already be running when this is called, since the first picture can follow at
  // once.
  if (auto started = page_call(
          control, "Page.startScreencast",
          screencast_params(plan.layout.viewport_w, plan.layout.viewport_h, plan.layout.dpr));
      !started) {
    return std::unexpected(
        recording_browser_error(fmt::format(texts::kScreencastStartFailed, started.error())));
  }
  (void)page_eval(control, kHideCursor);
  // Whether the job was cancelled or the pump ended, the screencast is told to stop and the answer
  // is ignored, as the error returned below matters more.
  if (const auto first = capture.wait_first_frame(plan.job.cancel);
      first != Capture::FirstFrame::came) {
    (void)page_call(control, "Page.stopScreencast", nlohmann::json::object());
    if (first == Capture::FirstFrame::cancelled) {
      return std::unexpected(core::cancelled_error());
    }
    return std::unexpected(recording_browser_error(std::string(texts::kNoScreencastFrames)));
  }
  return {};
}

// What the steps did while the screencast ran, and the frames it wrote.
struct PlayedSteps {
  std::vector<TimelineStep> steps;
  ScreencastStats stats;
  // Unix seconds, like the steps' times before they are rebased.
  double stop_time = 0;
};

// Plays the steps, then stops the screencast whatever they did: the pump's own end is reported
// before the steps' failure, and that before the screencast's.
core::Result<PlayedSteps> play_while_capturing(const RecordingPlan& plan, const Page& control,
                                               Capture& capture) {
  // This page carries the cancel flag, so a cancel cuts the steps short. The control page has
  // none, so the stop call still goes through after a cancel.
  Page page = plan.session->page();
  page.cancel = plan.job.cancel;
  PlayedSteps played;
  // Kept and not returned at once with TRY: the screencast and the pump have to be stopped first,
  // even when a step failed.
  const core::Status status = play_steps(plan, page, played.steps);

  // Taken before the stop call, so the time that call needs does not count as recorded time.
  played.stop_time = unix_seconds_now();
  (void)page_call(control, "Page.stopScreencast", nlohmann::json::object());
  auto pumped = capture.stop(played.stop_time);
  if (!pumped) {
    return std::unexpected(core::app_error_new("internal", std::move(pumped.error())));
  }
  TRY(status);
  if (!*pumped) {
    return std::unexpected(
        recording_browser_error(fmt::format(texts::kScreencastFailed, pumped->error())));
  }
  played.stats = **pumped;
  return played;
}

// Ends the encoder's input and waits for it to finish the video; a cancel kills it.
core::Status finish_encoding(const RecordingPlan& plan, Capture& capture) {
  // By now the pump has ended, so the writer has just the frames left in the channel to write. A
  // failure it reports itself is held back until ffmpeg has ended, so that both texts can be shown
  // together.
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
  // Either side can fail alone: ffmpeg may end with an error, or the writer may fail while ffmpeg
  // closes a shorter file cleanly with exit code 0. Both count as a failed encode.
  if (encoded.exit_code != 0 || !*writer) {
    const std::string writer_error = *writer ? std::string() : writer->error();
    return std::unexpected(media::ffmpeg_failed_error(
        "encode", fmt::format("{}\n{}", encoded.stderr_text, writer_error)));
  }
  return {};
}

// The recording's timeline, its steps' times counted from the first frame.
RecordingTimeline recorded_timeline(const RecordingPlan& plan, PlayedSteps played) {
  const ScreencastStats& stats = played.stats;
  RecordingTimeline timeline;
  timeline.url = plan.url;
  timeline.layout = plan.layout;
  timeline.fps = plan.fps;
  // Comes from the number of frames written and the rate, not from a clock, so it matches the file
  // even if the run was slow.
  timeline.duration = video_duration(stats.written, plan.fps);
  timeline.mode = plan.mode;
  // Changes the steps in place, so it needs the duration set above and must come before the steps
  // are moved into the timeline. If no first frame time is known, the stop time is used as zero.
  rebase_timeline(played.steps, stats.first_frame_time.value_or(played.stop_time),
                  timeline.duration);
  timeline.steps = std::move(played.steps);
  timeline.echoed_writes = plan.session->tally->echoed_writes.load();
  timeline.frames_received = stats.received;
  timeline.frames_duplicated = stats.duplicated;
  timeline.recorded_at = utc_timestamp();
  return timeline;
}

// The timeline beside the video, and the steps that made it (the latter only as a help).
core::Status save_timeline(const RecordingPlan& plan, const RecordingTimeline& timeline,
                           const std::filesystem::path& timeline_path) {
  // A timeline that cannot be saved fails the recording, while the result for steps.json is
  // dropped.
  TRY(core::write_atomic(timeline_path, serialize_timeline(timeline), texts::kSaveTimeline));
  (void)core::write_atomic(plan.folder / "steps.json", serialize_steps(plan.steps),
                           texts::kSaveSteps);
  return {};
}

// One frame of the first step (or of the start) as the recording's poster.
core::Status make_poster(const RecordingPlan& plan, const std::filesystem::path& ffmpeg,
                         const RecordingTimeline& timeline, const std::filesystem::path& poster) {
  // Needs the finished video and the rebased timeline, so it runs after both. It is a second,
  // separate ffmpeg run, with the job's cancel flag of its own.
  media::FfmpegRun poster_run;
  poster_run.program = ffmpeg;
  poster_run.args = poster_args(plan.video_path, poster, poster_time(timeline));
  poster_run.step = "poster";
  poster_run.cancel = plan.job.cancel;
  TRY(media::run_ffmpeg(poster_run));
  return {};
}

}  // namespace

core::Result<RecordResult> run_recording(const RecordingPlan& plan) {
  // Found before anything is drawn or started, so a missing ffmpeg costs no work.
  const std::filesystem::path ffmpeg = TRY(media::ffmpeg_path());
  const core::JobProgress& progress = plan.job.progress;
  const PageSession& session = *plan.session;
  progress.report("load", 6, std::string(texts::kPageOpened));
  TRY(save_frame_card(plan));

  // From this line on, an early return by TRY runs the destructor above, which ends ffmpeg and
  // both tasks before the caller removes the folder they write to.
  Capture capture(TRY(start_encoder(plan, ffmpeg)));
  capture.start(session, plan.fps);
  const Page control = session.page();  // the stop's calls, which a cancel must not cut
  TRY(start_screencast(plan, control, capture));
  PlayedSteps played = TRY(play_while_capturing(plan, control, capture));
  progress.report("encode", 90, std::string(texts::kEncoding));
  TRY(finish_encoding(plan, capture));

  RecordingTimeline timeline = recorded_timeline(plan, std::move(played));
  const auto timeline_path = plan.folder / "timeline.json";
  // Each TRY here and below fails the whole recording, even though the video is already complete;
  // the caller then removes the folder.
  TRY(save_timeline(plan, timeline, timeline_path));

  progress.report("poster", 97, std::string(texts::kMakingPoster));
  const auto poster = plan.folder / "poster.jpg";
  TRY(make_poster(plan, ffmpeg, timeline, poster));
  progress.report("done", 100, std::string(texts::kRecorded));

  RecordResult result;
  result.video = plan.video_path;
  result.timeline_path = timeline_path;
  result.poster = poster;
  result.duration = timeline.duration;
  result.width = plan.layout.width;
  result.height = plan.layout.height;
  result.fps = plan.fps;
  // Moved last, because the duration above is still read from it.
  result.timeline = std::move(timeline);
  return result;
}

}  // namespace zorvik::screenrec
