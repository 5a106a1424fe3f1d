/*
 * Moves frames through a small assembly line: `FrameReader::feed` fills `frames`,
 * `infer_matte_frames` runs the model on the caller's thread and fills `results`, and
 * `write_matte_frames` empties that into the encoder, while used buffers travel back through the
 * two spent queues. The threads stop one another by closing queues, so a side that waits on a
 * queue wakes up and leaves its loop. The watch thread polls the cancel flag, `PipelineClocks` and
 * the reader's idle time. How each part ended is gathered in `PipelineEnd` and ranked only after
 * the joins, because one failure tends to cause others.
 */
#include "matte/frame_pipeline.hpp"

#include "core/jobs.hpp"
#include "core/keyed_lock.hpp"
#include "core/log.hpp"
#include "core/subprocess.hpp"
#include "core/try.hpp"
#include "core/utf8.hpp"
#include "matte/frame_queue.hpp"
#include "matte/matte_texts.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/tool_location.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace zorvik::matte {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Nanoseconds of the steady clock as an atomic-friendly number; 0 means "not waiting".
std::int64_t now_ticks() {
  // The steady clock's epoch is unspecified, so a single value means nothing by itself; callers
  // only compare it with 0 or subtract two of them.
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

core::AppError matte_failed(std::string detail) {
  return core::error_with_detail(
      core::app_error_new("matte_failed", std::string(texts::kMatteFailed)), std::move(detail));
}

// The session kept between runs, with what it was built for; guarded by the matting lock.
struct SessionCache {
  // `model` and `device` describe `session` and count only while it is non-null: after a failed
  // build they still hold the earlier values.
  fs::path model;
  DeviceMode device = DeviceMode::cpu;
  std::unique_ptr<MatteSession> session;
};

// Held by `run_matte_task` for the whole run, not just for the cache look-up, since the pipeline
// works on the cached session itself. A timed mutex can be tried for a limited span, which suits a
// wait that also has to notice a cancel.
std::timed_mutex& matting_lock() {
  static std::timed_mutex lock;
  return lock;
}

SessionCache& session_cache() {
  static SessionCache cache;
  return cache;
}

// The decoder's side: its standard output made into model input, one frame at a time.
struct FrameReader {
  FrameReader(std::uint32_t width, std::uint32_t height, bool half,
              FrameQueue<FrameTensorBuffer>& frame_queue,
              FrameQueue<FrameTensorBuffer>& spent_queue)
      : values(std::size_t{3} * width * height),
        f16(half),
        bytes(values),
        frames(frame_queue),
        spent(spent_queue) {}

  // One piece of the decoder's output (on the decoder's reader thread).
  void feed(std::string_view chunk) {
    // Zero for as long as this call works, so time spent converting or waiting for room in
    // `frames` is not blamed on the decoder.
    idle_since.store(0);
    // Chunks need not line up with frames. At 2×2 a frame is 12 bytes: a 20-byte chunk completes
    // one frame and leaves `filled` at 8, and the next frame needs 4 more bytes.
    while (!stopped && !chunk.empty()) {
      const std::size_t take = std::min(chunk.size(), bytes.size() - filled);
      std::memcpy(bytes.data() + filled, chunk.data(), take);
      filled += take;
      chunk.remove_prefix(take);
      if (filled == bytes.size()) {
        filled = 0;
        // Takes a used buffer if one has come back and never waits for it; otherwise it starts
        // from an empty one. `assign` then sets the type and size for this frame, so either start
        // gives the same result.
        FrameTensorBuffer buffer = spent.try_receive().value_or(FrameTensorBuffer());
        buffer.assign(f16, values);
        const auto start = Clock::now();
        rgb24_to_planar(bytes, buffer);
        convert_seconds += seconds_since(start);
        if (!frames.send(std::move(buffer))) {
          stopped = true;  // the inference loop has gone: the rest is read and dropped
        }
      }
    }
    // The wait for the next chunk is timed from here. The value also stays set after the last
    // chunk, which is why `matte_stall` looks at `decoder_ended` first.
    idle_since.store(now_ticks());
  }

  // Must stay declared before `bytes`, whose initializer reads it: members are initialized in the
  // order of declaration.
  const std::size_t values;
  const bool f16;
  std::vector<std::uint8_t> bytes;
  // This and the next two fields are plain, not atomic: the decoder's reader thread writes them,
  // and other threads look at them only after `decoder.wait()` has returned.
  std::size_t filled = 0;
  bool stopped = false;
  double convert_seconds = 0;
  // When the reader last started waiting for the decoder (0 while it converts or hands a frame
  // on); the watch reads it.
  std::atomic<std::int64_t> idle_since{now_ticks()};
  FrameQueue<FrameTensorBuffer>& frames;
  FrameQueue<FrameTensorBuffer>& spent;
};

// Why the watch ended the children.
struct WatchVerdict {
  // Needed because the task's thread copies `error` while the watch thread may still be running.
  std::mutex mutex;
  std::optional<core::AppError> error;  // guarded by `mutex`
};

// A thread that looks at the cancel flag and at `check` about four times a second, and at once
// when a cancel arrives. At the first verdict it calls `stop` and ends, so `stop` runs at most
// once.
class Watch {
 public:
  Watch(const core::CancelFlag& cancel, std::function<void(core::AppError)> stop,
        std::function<std::optional<core::AppError>()> check)
      : stop_(std::move(stop)), check_(std::move(check)) {
    subscription_ = cancel.on_cancel([this] { wake(); });
    cancel_ = cancel;
    // Started last, because `run` reads `cancel_`, `stop_` and `check_` from the new thread.
    thread_ = std::thread([this] { run(); });
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch() {
    // The subscription goes first, so that a cancel no longer calls `wake` on an object being
    // taken down. The thread is joined only after `done_` is set; without that `run` would keep
    // looping and the join would not return.
    subscription_ = core::CancelSubscription();
    {
      const std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  void wake() {
    {
      const std::lock_guard lock(mutex_);
      poked_ = true;
    }
    changed_.notify_all();
  }

  void run() {
    std::unique_lock lock(mutex_);
    while (!done_) {
      // The time limit makes this a poll: stalls send no signal, so `check_` has to be asked again
      // every 250 ms. The predicate keeps a spurious wake-up from ending the wait early.
      changed_.wait_for(lock, std::chrono::milliseconds(250), [&] { return done_ || poked_; });
      poked_ = false;
      if (done_) {
        return;
      }
      // `check_` and `stop_` run without the mutex, so a cancel calling `wake` meanwhile is not
      // held up while children are killed. A poke that arrives in that time stays in `poked_` and
      // ends the next wait immediately.
      lock.unlock();
      std::optional<core::AppError> verdict;
      // The flag is read before the stall check, so a job that is both cancelled and stalled is
      // reported as cancelled.
      if (cancel_.is_set()) {
        verdict = core::cancelled_error();
      } else {
        verdict = check_();
      }
      if (verdict) {
        stop_(std::move(*verdict));
        return;
      }
      lock.lock();
    }
  }

  std::function<void(core::AppError)> stop_;
  std::function<std::optional<core::AppError>()> check_;
  core::CancelFlag cancel_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;   // guarded by `mutex_`
  bool poked_ = false;  // guarded by `mutex_`
  std::thread thread_;
  // Last, so that it goes first: its callback touches the members above.
  core::CancelSubscription subscription_;
};

// Puts the pipeline's own reason above the child's standard error, as in "partial frame" followed
// by ffmpeg's text on the next line. An empty `first` leaves the child's text alone, without a
// blank line on top.
core::AppError step_failed(std::string_view step, std::string_view first, std::string_view rest) {
  if (first.empty()) {
    return media::ffmpeg_failed_error(step, rest);
  }
  return media::ffmpeg_failed_error(step, fmt::format("{}\n{}", first, rest));
}

void write_session_lines(const MatteSession& session) {
  const char* precision = session.fp16 ? "fp16" : "fp32";
  if (session.placement) {
    core::log(core::LogLevel::info, "matte", "session {} {}: nodes on GPU {} / CPU {}",
              session.provider, precision, session.placement->gpu_nodes,
              session.placement->cpu_nodes);
    const double all = static_cast<double>(session.placement->gpu_nodes) +
                       static_cast<double>(session.placement->cpu_nodes);
    // Warns when under three quarters of the nodes are on the GPU. With 100 GPU and 50 CPU nodes,
    // 150 × 0.75 = 112.5 is above 100, so it warns; with 75 and 25 the two sides are equal and it
    // stays quiet.
    if (session.provider != "cpu" && all * 0.75 > session.placement->gpu_nodes) {
      core::log(core::LogLevel::warning, "matte",
                "{} left most of the model on the CPU — expect CPU speed", session.provider);
    }
  } else {
    core::log(core::LogLevel::info, "matte", "session {} {} (node placement not logged)",
              session.provider, precision);
  }
}

// The decoder: its frames go to the reader, its standard error to its keeper.
core::Result<core::Subprocess> start_matte_decoder(const std::filesystem::path& program,
                                                   const MatteTaskRequest& request,
                                                   FrameReader& reader,
                                                   StderrKeeper& stderr_keeper) {
  core::SubprocessOptions options;
  options.program = program.string();
  options.args = request.decoder_args;
  options.stdin_mode = core::StdinMode::null;
  // Runs on the decoder's reader thread and holds plain references, so the reader and the keeper
  // must outlive the child. `feed` may block here while `frames` is full, which in turn slows the
  // decoder down.
  options.stdout_options.on_chunk = [&reader](std::string_view chunk) { reader.feed(chunk); };
  options.stderr_options.on_chunk = [&stderr_keeper](std::string_view chunk) {
    stderr_keeper.append(chunk);
  };
  options.kill_grace = std::chrono::milliseconds(0);
  auto decoder = core::Subprocess::start(std::move(options));
  if (!decoder) {
    // Whatever kept the child from starting is reported as ffmpeg missing, with the system's
    // message as detail.
    return std::unexpected(media::ffmpeg_missing_error("ffmpeg", decoder.error().message()));
  }
  return std::move(*decoder);
}

// The encoder: the matte's frames reach it on its standard input.
core::Result<core::Subprocess> start_matte_encoder(const std::filesystem::path& program,
                                                   const MatteTaskRequest& request,
                                                   StderrKeeper& stderr_keeper) {
  core::SubprocessOptions options;
  options.program = program.string();
  options.args = request.encoder_args;
  // The encoder learns that the matte is complete from the end of this pipe, so somebody has to
  // call `close_stdin`; the writer thread does so when its loop ends.
  options.stdin_mode = core::StdinMode::pipe;
  options.stderr_options.on_chunk = [&stderr_keeper](std::string_view chunk) {
    stderr_keeper.append(chunk);
  };
  options.kill_grace = std::chrono::milliseconds(0);
  auto encoder = core::Subprocess::start(std::move(options));
  if (!encoder) {
    return std::unexpected(media::ffmpeg_missing_error("ffmpeg", encoder.error().message()));
  }
  return std::move(*encoder);
}

// Where the pipeline's threads stand, as the watch reads it.
struct PipelineClocks {
  std::atomic<std::int64_t> writing_since{0};    // the writer is inside a write to the encoder
  std::atomic<std::int64_t> finishing_since{0};  // the encoder's input is closed, not yet ended
  std::atomic<bool> decoder_ended{false};
};

// A child that keeps the pipeline waiting beyond the stall limit.
std::optional<core::AppError> matte_stall(const FrameReader& reader, const PipelineClocks& clocks) {
  const std::uint64_t limit = media::ffmpeg_stall_secs();
  // Seconds to the nanoseconds of `now_ticks`: a limit of 30 becomes 30,000,000,000. Signed like
  // the ticks, so the comparisons below do not mix signed and unsigned values.
  const std::int64_t limit_ticks = static_cast<std::int64_t>(limit) * 1'000'000'000;
  const std::int64_t now = now_ticks();
  const std::int64_t idle = reader.idle_since.load();
  // Counts from the reader's construction until the first chunk, so a decoder that never writes
  // anything is caught too.
  if (!clocks.decoder_ended.load() && idle != 0 && now - idle > limit_ticks) {
    return media::ffmpeg_stalled_error(limit, texts::kStepReadFrames);
  }
  const std::int64_t writing = clocks.writing_since.load();
  const std::int64_t finishing = clocks.finishing_since.load();
  // Both cases blame the encoder: it does not take the frame being written, or it does not end
  // after its input was closed. Time the writer spends waiting for results sets neither clock, so
  // a slow model does not count as a stall.
  if ((writing != 0 && now - writing > limit_ticks) ||
      (finishing != 0 && now - finishing > limit_ticks)) {
    return media::ffmpeg_stalled_error(limit, texts::kStepWriteMatte);
  }
  return std::nullopt;
}

// The queues between the reader, the inference loop and the writer, each with the buffers
// handed back for reuse.
struct PipelineQueues {
  FrameQueue<FrameTensorBuffer> frames{3};
  FrameQueue<FrameTensorBuffer> spent_frames;
  FrameQueue<OutputPair> results{3};
  FrameQueue<OutputPair> spent_results;
};

// What the writer leaves: why it stopped before the end, if it did, and the time it spent
// making rgba.
struct WriterOutcome {
  std::optional<std::string> error;
  double convert_seconds = 0;
};

// The writer's side: each result made into rgba of the request's size and written to the
// encoder.
WriterOutcome write_matte_frames(PipelineQueues& queues, core::Subprocess& encoder,
                                 const MatteTaskRequest& request, PipelineClocks& clocks) {
  WriterOutcome outcome;
  // Nothing may leave this function as an exception, since it runs in a `std::thread`, where that
  // would terminate the process. The allocation of `rgba` is inside the block for the same reason.
  try {
    std::vector<std::uint8_t> rgba(std::size_t{4} * request.width * request.height);
    while (auto pair = queues.results.receive()) {
      const auto start = Clock::now();
      planar_to_rgba(pair->fgr, pair->pha, rgba);
      outcome.convert_seconds += seconds_since(start);
      // The clock covers the write alone, which can block for as long as the encoder does not
      // read.
      clocks.writing_since.store(now_ticks());
      const bool written = encoder.write_stdin(
          std::string_view(reinterpret_cast<const char*>(rgba.data()), rgba.size()));
      clocks.writing_since.store(0);
      if (!written) {
        outcome.error = "the encoder stopped reading its input (broken pipe)";
        return outcome;
      }
      queues.spent_results.send(std::move(*pair));
    }
  } catch (const std::exception&) {
    outcome.error = "writer thread panicked";
  }
  return outcome;
}

// One frame of the request's size through the model into `pair`, the hidden state carried on.
std::optional<core::AppError> infer_matte_frame(MatteSession& session, RvmState& state,
                                                const MatteTaskRequest& request,
                                                const FrameTensorBuffer& frame, OutputPair& pair) {
  const std::uint32_t width = request.width;
  const std::uint32_t height = request.height;
  const std::size_t frame_values = std::size_t{3} * width * height;
  // The checks down to the copy keep the `memcpy` within bounds: the frame must have the request's
  // size, and the model's input slot the same count and the same value type. At 2×2 that is 12
  // values on both sides.
  if (frame.size() != frame_values) {
    return matte_failed(
        fmt::format("frame has {} values, expected {}", frame.size(), frame_values));
  }
  // Empty only before a run's first frame; from then on each step's result replaces it, so frames
  // must pass through here in order.
  if (!state.states) {
    auto initial = rvm_initial_states(session);
    if (!initial) {
      return matte_failed(std::move(initial.error()));
    }
    state.states = std::move(*initial);
  }
  auto slot = rvm_frame_tensor(session, width, height);
  if (!slot) {
    return matte_failed(std::move(slot.error()));
  }
  if (slot->count != frame.size()) {
    return matte_failed(
        fmt::format("input buffer holds {} values, expected {}", slot->count, frame.size()));
  }
  if (slot->f16 != frame.is_f16()) {
    return matte_failed(fmt::format("input is {} values of another type/size than the model's {}",
                                    frame.size(), slot->count));
  }
  const auto copy_start = Clock::now();
  std::memcpy(slot->data, frame.data(), frame.bytes());
  double copy_seconds = seconds_since(copy_start);
  const auto model_start = Clock::now();
  double model_seconds = 0;
  auto next = rvm_step(session, *state.states, state.downsample_ratio,
                       [&](const TensorView& fgr, const TensorView& pha) {
                         // The callback is entered once the model has its outputs, so the model's
                         // time stops here and the copying out is added to the copy time instead.
                         // The outputs are copied into `pair` inside the callback, while the views
                         // are at hand.
                         model_seconds = seconds_since(model_start);
                         const auto out_start = Clock::now();
                         auto refused = copy_outputs(fgr, pha, width, height, pair);
                         copy_seconds += seconds_since(out_start);
                         return refused;
                       });
  if (!next) {
    return matte_failed(std::move(next.error()));
  }
  // State and times are taken over only after a successful step; a failed frame adds nothing to
  // either.
  state.states = std::move(*next);
  state.model_seconds += model_seconds;
  state.copy_seconds += copy_seconds;
  return std::nullopt;
}

// What the inference loop leaves: its error, the frames done and the time it waited.
struct InferenceOutcome {
  std::optional<core::AppError> error;
  std::uint64_t done = 0;
  double decoder_wait = 0;
  double encoder_wait = 0;
};

// The inference loop: frames from the reader, through the model, to the writer, until the
// decoder's stream ends, the writer goes or a step fails.
InferenceOutcome infer_matte_frames(MatteSession& session, RvmState& state,
                                    const MatteTaskRequest& request, PipelineQueues& queues) {
  InferenceOutcome outcome;
  try {
    while (true) {
      // Looked at before every frame, so a cancel ends the loop between two frames. While the loop
      // is blocked in `receive` or `send`, the watch frees it by closing the queues.
      if (request.cancel.is_set()) {
        outcome.error = core::cancelled_error();
        break;
      }
      const auto wait_start = Clock::now();
      auto frame = queues.frames.receive();
      outcome.decoder_wait += seconds_since(wait_start);
      // No frame means the decoder's stream has ended or the watch has closed the queue. The loop
      // does not tell them apart; `pipeline_failure` does so from the watch's verdict.
      if (!frame) {
        break;
      }
      OutputPair pair = queues.spent_results.try_receive().value_or(OutputPair());
      outcome.error = infer_matte_frame(session, state, request, *frame, pair);
      if (outcome.error) {
        break;
      }
      queues.spent_frames.send(std::move(*frame));
      const auto send_start = Clock::now();
      const bool sent = queues.results.send(std::move(pair));
      outcome.encoder_wait += seconds_since(send_start);
      if (!sent) {
        break;  // the writer has gone; its error, if any, is reported below
      }
      // Counts frames handed to the writer, not frames already encoded, so the progress given to
      // `frames_done` runs slightly ahead of the output.
      ++outcome.done;
      if (request.frames_done) {
        request.frames_done(outcome.done);
      }
    }
  } catch (const std::exception& error) {
    outcome.error = matte_failed(error.what());
  }
  return outcome;
}

// How the children and the threads ended, in the order a failure is reported: what the watch
// saw, the loop's error, the reader's and the writer's, then each child's exit.
struct PipelineEnd {
  std::optional<core::AppError> watched;
  std::optional<core::AppError> loop_error;
  std::optional<std::string> reader_error;
  std::optional<std::string> writer_error;
  bool decoded = false;
  bool encoded = false;
  std::uint64_t done = 0;
};

// The order goes from cause to consequence. A watch verdict or a loop error kills both children,
// so their failed exits follow from it and must not be reported in its place. The frame count
// comes last: zero frames says something about the chosen range only when both children ended
// well.
std::optional<core::AppError> pipeline_failure(PipelineEnd end, const StderrKeeper& decoder_stderr,
                                               const StderrKeeper& encoder_stderr) {
  if (end.watched) {
    return std::move(end.watched);
  }
  if (end.loop_error) {
    return std::move(end.loop_error);
  }
  if (end.reader_error) {
    return step_failed(texts::kStepReadFrames, *end.reader_error, decoder_stderr.text());
  }
  if (end.writer_error) {
    return step_failed(texts::kStepWriteMatte, *end.writer_error, encoder_stderr.text());
  }
  if (!end.decoded) {
    return step_failed(texts::kStepReadFrames, {}, decoder_stderr.text());
  }
  if (!end.encoded) {
    return step_failed(texts::kStepWriteMatte, {}, encoder_stderr.text());
  }
  if (end.done == 0) {
    return core::error_with_detail(
        core::app_error_new("matte_failed", std::string(texts::kNoFrames)), decoder_stderr.text());
  }
  return std::nullopt;
}

// The run's figures from the session, the model's state and the inference loop.
MattePipelineStats pipeline_stats(const MatteSession& session, const RvmState& state,
                                  const InferenceOutcome& inferred) {
  // Leaves the convert and elapsed times to `run_matte_pipeline`, and placement and fp16 to
  // `run_matte_task`.
  MattePipelineStats stats;
  stats.provider = session.provider;
  stats.frames = inferred.done;
  stats.model_seconds = state.model_seconds;
  stats.copy_seconds = state.copy_seconds;
  stats.decoder_wait_seconds = inferred.decoder_wait;
  stats.encoder_wait_seconds = inferred.encoder_wait;
  return stats;
}

}  // namespace

// Keeps two things apart: `tail_` holds the text to show, while `carry_` and `valid_` judge the
// whole stream piece by piece, including bytes `tail_` has already dropped. Trimming waits for
// twice the limit, so not every small piece shifts the buffer: at 32,769 bytes the first 16,385 go
// and 16,384 stay.
void StderrKeeper::append(std::string_view chunk) {
  tail_.append(chunk);
  if (tail_.size() > 2 * kKeepBytes) {
    tail_.erase(0, tail_.size() - kKeepBytes);
  }
  // One invalid piece decides for good, so there is nothing left to check.
  if (!valid_) {
    return;
  }
  std::string piece = carry_;
  piece.append(chunk);
  // An unfinished character at the end waits for the next piece.
  std::size_t complete = piece.size();
  // A UTF-8 character has at most four bytes, so an unfinished one has its lead byte among the
  // last three.
  for (std::size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
    const auto byte = static_cast<unsigned char>(piece[piece.size() - back]);
    if ((byte & 0xC0u) == 0x80u) {
      continue;  // a continuation byte: look further back for its lead
    }
    // The lead byte tells the character's length. If the piece ends in E0 B8, B8 is a continuation
    // byte and E0 is found at `back` = 2; its length of 3 is more than 2, so both bytes move to
    // `carry_` and are checked with the next piece.
    const std::size_t length = byte >= 0xF0u ? 4 : byte >= 0xE0u ? 3 : byte >= 0xC0u ? 2 : 1;
    if (length > back) {
      complete = piece.size() - back;
    }
    break;
  }
  carry_ = piece.substr(complete);
  valid_ = core::is_valid_utf8(std::string_view(piece).substr(0, complete));
}

std::string StderrKeeper::text() const {
  if (!valid_ || !carry_.empty()) {
    return {};
  }
  // With 20,000 bytes in `tail_` the cut falls at 3,616. If that is in the middle of a character,
  // the loop moves on past its remaining continuation bytes, so the text can be a little shorter
  // than the limit.
  std::size_t from = tail_.size() > kKeepBytes ? tail_.size() - kKeepBytes : 0;
  while (from < tail_.size() && (static_cast<unsigned char>(tail_[from]) & 0xC0u) == 0x80u) {
    ++from;
  }
  return tail_.substr(from);
}

std::string matte_summary(const MattePipelineStats& stats) {
  // At least 1, so that the per-frame averages do not divide by zero. For 250 frames in 10 s the
  // line shows 25.0 fps, and 5 s of model time become 20.0 ms per frame.
  const double frames = static_cast<double>(std::max<std::uint64_t>(stats.frames, 1));
  const auto per_frame = [&](double seconds) { return seconds * 1000.0 / frames; };
  std::string nodes;
  if (stats.placement) {
    nodes = fmt::format(" · nodes GPU {} / CPU {}", stats.placement->gpu_nodes,
                        stats.placement->cpu_nodes);
  }
  return fmt::format(
      "{} frames in {:.2f}s = {:.1f} fps · {} {} · per frame: model {:.1f} ms, copies {:.1f} ms, "
      "waited for decoder {:.1f} ms / encoder {:.1f} ms; reader convert {:.1f} ms, writer convert "
      "{:.1f} ms{}",
      stats.frames, stats.elapsed_seconds, frames / std::max(stats.elapsed_seconds, 1e-9),
      stats.provider, stats.fp16 ? "fp16" : "fp32", per_frame(stats.model_seconds),
      per_frame(stats.copy_seconds), per_frame(stats.decoder_wait_seconds),
      per_frame(stats.encoder_wait_seconds), per_frame(stats.reader_convert_seconds),
      per_frame(stats.writer_convert_seconds), nodes);
}

core::Result<MattePipelineStats> run_matte_pipeline(MatteSession& session, RvmState& state,
                                                    const MatteTaskRequest& request) {
  const auto started = Clock::now();
  const auto program = TRY(media::ffmpeg_path());

  // The order of these declarations matters: the children's callbacks refer to the queues, the
  // reader and the keepers, which must therefore be declared first to be destroyed last.
  PipelineQueues queues;
  FrameReader reader(request.width, request.height, session.fp16, queues.frames,
                     queues.spent_frames);
  StderrKeeper decoder_stderr;
  StderrKeeper encoder_stderr;
  auto decoder = TRY(start_matte_decoder(program, request, reader, decoder_stderr));
  auto encoder = start_matte_encoder(program, request, encoder_stderr);
  if (!encoder) {
    // The decoder is already running and nobody receives its frames, so `feed` may be blocked on a
    // full queue. Closing the queue first lets it go on, so that the wait below can end.
    queues.frames.close();
    decoder.kill_group(core::KillMode::immediate);
    decoder.wait();
    return std::unexpected(std::move(encoder.error()));
  }

  const auto kill_both = [&] {
    decoder.kill_group(core::KillMode::immediate);
    encoder->kill_group(core::KillMode::immediate);
  };

  // The watch: cancel, or a child that keeps the pipeline waiting beyond the stall limit.
  PipelineClocks clocks;
  WatchVerdict verdict;
  // Declared after what its callbacks refer to, so it is destroyed, and its thread joined, before
  // any of that. It also stays active through the final waits below, so an encoder that does not
  // finish is still caught.
  Watch watch(
      request.cancel,
      [&](core::AppError error) {
        {
          const std::lock_guard lock(verdict.mutex);
          // Stored before the children are killed, so the verdict is in place by the time the kill
          // shows up elsewhere as a broken pipe or a failed exit.
          verdict.error = std::move(error);
        }
        kill_both();
        queues.frames.close();
        queues.results.close();
      },
      [&] { return matte_stall(reader, clocks); });

  // The end of the decoder's stream: a frame cut short is an error, and the loop sees the end.
  PipelineEnd end;
  // Waits for the decoder beside the inference loop. `end` is shared with the writer thread
  // without a lock: each thread writes its own field, and the fields are read only after both
  // joins.
  std::thread reader_thread([&] {
    decoder.wait();
    // From here on an old `idle_since` is no stall: the model may still be working through queued
    // frames long after the decoder has ended.
    clocks.decoder_ended.store(true);
    // Leftover bytes mean the stream broke off inside a frame. After `stopped` they mean nothing,
    // because the reader was dropping data by then.
    if (!reader.stopped && reader.filled > 0) {
      end.reader_error = "partial frame";
    }
    queues.frames.close_sending();
  });

  double writer_convert_seconds = 0;
  std::thread writer_thread([&] {
    WriterOutcome written = write_matte_frames(queues, *encoder, request, clocks);
    end.writer_error = std::move(written.error);
    writer_convert_seconds = written.convert_seconds;
    // Frees the inference loop if the writer stopped early: its next `send` fails and it leaves.
    // The finishing clock starts before the input is closed, so the encoder's last work is under
    // the stall limit as well.
    queues.results.close();
    clocks.finishing_since.store(now_ticks());
    encoder->close_stdin();
  });

  InferenceOutcome inferred = infer_matte_frames(session, state, request, queues);

  // Nobody receives frames any more, so that queue is closed outright and a blocked `feed`
  // returns. `results` is closed only for sending: the writer still takes what is queued and then
  // sees the end.
  queues.frames.close();
  queues.results.close_sending();
  if (inferred.error) {
    // Without this the joins below could wait for a decoder that still has a long way to go, or
    // for a write the encoder is slow to take.
    kill_both();
  }
  reader_thread.join();
  writer_thread.join();
  if (end.writer_error) {
    decoder.kill_group(core::KillMode::immediate);
  }
  end.decoded = decoder.wait().success();
  end.encoded = encoder->wait().success();
  // Cleared only after the encoder has ended, since the watch may still look at the clocks until
  // this function returns.
  clocks.finishing_since.store(0);

  {
    const std::lock_guard lock(verdict.mutex);
    end.watched = verdict.error;
  }
  end.loop_error = std::move(inferred.error);
  end.done = inferred.done;
  if (auto failure = pipeline_failure(std::move(end), decoder_stderr, encoder_stderr)) {
    return std::unexpected(std::move(*failure));
  }
  MattePipelineStats stats = pipeline_stats(session, state, inferred);
  stats.reader_convert_seconds = reader.convert_seconds;
  stats.writer_convert_seconds = writer_convert_seconds;
  stats.elapsed_seconds = seconds_since(started);
  return stats;
}

core::Result<MattePipelineStats> run_matte_task(const MatteTaskRequest& request) {
  const auto lock = TRY(core::lock_unless_cancelled(matting_lock(), request.cancel));
  // A cancel may have come just as the lock was gained; checking again avoids building a session
  // for a job nobody wants.
  TRY(core::check_cancelled(request.cancel));
  SessionCache& cache = session_cache();
  if (!cache.session || cache.model != request.model || cache.device != request.device) {
    // The old session is released before the new one is built, so the two do not take up memory
    // together. If the build fails the cache stays empty, and the next task builds again even for
    // the same model and device.
    cache.session.reset();
    auto built = matte_build_session(request.model, request.device, request.fp16);
    if (!built) {
      const bool gpu = request.device == DeviceMode::gpu;
      return std::unexpected(core::error_with_detail(
          core::app_error_new(gpu ? "matte_gpu" : "matte_model",
                              std::string(gpu ? texts::kGpuUnusable : texts::kModelUnloadable)),
          std::move(built.error())));
    }
    write_session_lines(**built);
    cache.session = std::move(*built);
    cache.model = request.model;
    cache.device = request.device;
  }
  // New for each run although the session is kept: the hidden state belongs to one sequence of
  // frames and must not carry over from an earlier clip.
  RvmState state;
  state.width = request.width;
  state.height = request.height;
  state.downsample_ratio = request.downsample_ratio;
  auto stats = run_matte_pipeline(*cache.session, state, request);
  if (!stats) {
    return stats;
  }
  stats->placement = cache.session->placement;
  stats->fp16 = request.fp16;
  core::log(core::LogLevel::info, "matte", "{}", matte_summary(*stats));
  return stats;
}

}  // namespace zorvik::matte
