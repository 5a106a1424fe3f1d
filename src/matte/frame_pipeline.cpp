#include "matte/frame_pipeline.hpp"

#include "core/jobs.hpp"
#include "core/keyed_lock.hpp"
#include "core/subprocess.hpp"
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
#include <cstdio>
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
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
      .count();
}

core::AppError matte_failed(std::string detail) {
  return core::error_with_detail(
      core::app_error_new("matte_failed", std::string(texts::kMatteFailed)), std::move(detail));
}

// The session kept between runs, with what it was built for; guarded by the matting lock.
struct SessionCache {
  fs::path model;
  DeviceMode device = DeviceMode::cpu;
  std::unique_ptr<MatteSession> session;
};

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
    idle_since.store(0);
    while (!stopped && !chunk.empty()) {
      const std::size_t take = std::min(chunk.size(), bytes.size() - filled);
      std::memcpy(bytes.data() + filled, chunk.data(), take);
      filled += take;
      chunk.remove_prefix(take);
      if (filled == bytes.size()) {
        filled = 0;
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
    idle_since.store(now_ticks());
  }

  const std::size_t values;
  const bool f16;
  std::vector<std::uint8_t> bytes;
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
  std::mutex mutex;
  std::optional<core::AppError> error;  // guarded by `mutex`
};

class Watch {
 public:
  Watch(const core::CancelFlag& cancel, std::function<void(core::AppError)> stop,
        std::function<std::optional<core::AppError>()> check)
      : stop_(std::move(stop)), check_(std::move(check)) {
    subscription_ = cancel.on_cancel([this] { wake(); });
    cancel_ = cancel;
    thread_ = std::thread([this] { run(); });
  }
  Watch(const Watch&) = delete;
  Watch& operator=(const Watch&) = delete;
  ~Watch() {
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
      changed_.wait_for(lock, std::chrono::milliseconds(250), [&] { return done_ || poked_; });
      poked_ = false;
      if (done_) {
        return;
      }
      lock.unlock();
      std::optional<core::AppError> verdict;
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

core::AppError step_failed(std::string_view step, std::string_view first, std::string_view rest) {
  if (first.empty()) {
    return media::ffmpeg_failed_error(step, rest);
  }
  return media::ffmpeg_failed_error(step, fmt::format("{}\n{}", first, rest));
}

void write_session_lines(const MatteSession& session) {
  const char* precision = session.fp16 ? "fp16" : "fp32";
  if (session.placement) {
    fmt::print(stderr, "[matte] session {} {}: nodes on GPU {} / CPU {}\n", session.provider,
               precision, session.placement->gpu_nodes, session.placement->cpu_nodes);
    const double all = static_cast<double>(session.placement->gpu_nodes) +
                       static_cast<double>(session.placement->cpu_nodes);
    if (session.provider != "cpu" && all * 0.75 > session.placement->gpu_nodes) {
      fmt::print(stderr,
                 "[matte] warning: {} left most of the model on the CPU — expect CPU speed\n",
                 session.provider);
    }
  } else {
    fmt::print(stderr, "[matte] session {} {} (node placement not logged)\n", session.provider,
               precision);
  }
}

}  // namespace

void StderrKeeper::append(std::string_view chunk) {
  tail_.append(chunk);
  if (tail_.size() > 2 * kKeepBytes) {
    tail_.erase(0, tail_.size() - kKeepBytes);
  }
  if (!valid_) {
    return;
  }
  std::string piece = carry_;
  piece.append(chunk);
  // An unfinished character at the end waits for the next piece.
  std::size_t complete = piece.size();
  for (std::size_t back = 1; back <= 3 && back <= piece.size(); ++back) {
    const auto byte = static_cast<unsigned char>(piece[piece.size() - back]);
    if ((byte & 0xC0u) == 0x80u) {
      continue;  // a continuation byte: look further back for its lead
    }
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
  std::size_t from = tail_.size() > kKeepBytes ? tail_.size() - kKeepBytes : 0;
  while (from < tail_.size() && (static_cast<unsigned char>(tail_[from]) & 0xC0u) == 0x80u) {
    ++from;
  }
  return tail_.substr(from);
}

std::string matte_summary(const MattePipelineStats& stats) {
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
  const std::uint32_t width = request.width;
  const std::uint32_t height = request.height;
  const std::size_t frame_values = std::size_t{3} * width * height;

  const auto program = media::ffmpeg_path();
  if (!program) {
    return std::unexpected(program.error());
  }

  FrameQueue<FrameTensorBuffer> frames(3);
  FrameQueue<FrameTensorBuffer> spent_frames;
  FrameQueue<OutputPair> results(3);
  FrameQueue<OutputPair> spent_results;
  FrameReader reader(width, height, session.fp16, frames, spent_frames);
  StderrKeeper decoder_stderr;
  StderrKeeper encoder_stderr;

  core::SubprocessOptions decoder_options;
  decoder_options.program = program->string();
  decoder_options.args = request.decoder_args;
  decoder_options.stdin_mode = core::StdinMode::null;
  decoder_options.stdout_options.on_chunk = [&reader](std::string_view chunk) {
    reader.feed(chunk);
  };
  decoder_options.stderr_options.on_chunk = [&decoder_stderr](std::string_view chunk) {
    decoder_stderr.append(chunk);
  };
  decoder_options.kill_grace = std::chrono::milliseconds(0);
  auto decoder = core::Subprocess::start(std::move(decoder_options));
  if (!decoder) {
    return std::unexpected(media::ffmpeg_missing_error("ffmpeg", decoder.error().message()));
  }

  core::SubprocessOptions encoder_options;
  encoder_options.program = program->string();
  encoder_options.args = request.encoder_args;
  encoder_options.stdin_mode = core::StdinMode::pipe;
  encoder_options.stderr_options.on_chunk = [&encoder_stderr](std::string_view chunk) {
    encoder_stderr.append(chunk);
  };
  encoder_options.kill_grace = std::chrono::milliseconds(0);
  auto encoder = core::Subprocess::start(std::move(encoder_options));
  if (!encoder) {
    frames.close();
    decoder->kill_group(core::KillMode::immediate);
    decoder->wait();
    return std::unexpected(media::ffmpeg_missing_error("ffmpeg", encoder.error().message()));
  }

  const auto kill_both = [&] {
    decoder->kill_group(core::KillMode::immediate);
    encoder->kill_group(core::KillMode::immediate);
  };

  // The watch: cancel, or a child that keeps the pipeline waiting beyond the stall limit.
  std::atomic<std::int64_t> writing_since{0};    // the writer is inside a write to the encoder
  std::atomic<std::int64_t> finishing_since{0};  // the encoder's input is closed, not yet ended
  std::atomic<bool> decoder_ended{false};
  WatchVerdict verdict;
  Watch watch(
      request.cancel,
      [&](core::AppError error) {
        {
          const std::lock_guard lock(verdict.mutex);
          verdict.error = std::move(error);
        }
        kill_both();
        frames.close();
        results.close();
      },
      [&]() -> std::optional<core::AppError> {
        const std::uint64_t limit = media::ffmpeg_stall_secs();
        const std::int64_t limit_ticks = static_cast<std::int64_t>(limit) * 1'000'000'000;
        const std::int64_t now = now_ticks();
        const std::int64_t idle = reader.idle_since.load();
        if (!decoder_ended.load() && idle != 0 && now - idle > limit_ticks) {
          return media::ffmpeg_stalled_error(limit, texts::kStepReadFrames);
        }
        const std::int64_t writing = writing_since.load();
        const std::int64_t finishing = finishing_since.load();
        if ((writing != 0 && now - writing > limit_ticks) ||
            (finishing != 0 && now - finishing > limit_ticks)) {
          return media::ffmpeg_stalled_error(limit, texts::kStepWriteMatte);
        }
        return std::nullopt;
      });

  // The end of the decoder's stream: a frame cut short is an error, and the loop sees the end.
  std::optional<std::string> reader_error;
  std::thread reader_thread([&] {
    decoder->wait();
    decoder_ended.store(true);
    if (!reader.stopped && reader.filled > 0) {
      reader_error = "partial frame";
    }
    frames.close_sending();
  });

  std::optional<std::string> writer_error;
  double writer_convert_seconds = 0;
  std::thread writer_thread([&] {
    try {
      std::vector<std::uint8_t> rgba(std::size_t{4} * width * height);
      while (auto pair = results.receive()) {
        const auto start = Clock::now();
        planar_to_rgba(pair->fgr, pair->pha, rgba);
        writer_convert_seconds += seconds_since(start);
        writing_since.store(now_ticks());
        const bool written = encoder->write_stdin(
            std::string_view(reinterpret_cast<const char*>(rgba.data()), rgba.size()));
        writing_since.store(0);
        if (!written) {
          writer_error = "the encoder stopped reading its input (broken pipe)";
          break;
        }
        spent_results.send(std::move(*pair));
      }
    } catch (const std::exception&) {
      writer_error = "writer thread panicked";
    }
    results.close();
    finishing_since.store(now_ticks());
    encoder->close_stdin();
  });

  // The inference loop.
  std::optional<core::AppError> loop_error;
  std::uint64_t done = 0;
  double decoder_wait = 0;
  double encoder_wait = 0;
  try {
    while (true) {
      if (request.cancel.is_set()) {
        loop_error = core::cancelled_error();
        break;
      }
      const auto wait_start = Clock::now();
      auto frame = frames.receive();
      decoder_wait += seconds_since(wait_start);
      if (!frame) {
        break;
      }
      OutputPair pair = spent_results.try_receive().value_or(OutputPair());
      if (frame->size() != frame_values) {
        loop_error = matte_failed(
            fmt::format("frame has {} values, expected {}", frame->size(), frame_values));
        break;
      }
      if (!state.states) {
        auto initial = rvm_initial_states(session);
        if (!initial) {
          loop_error = matte_failed(std::move(initial.error()));
          break;
        }
        state.states = std::move(*initial);
      }
      auto slot = rvm_frame_tensor(session, width, height);
      if (!slot) {
        loop_error = matte_failed(std::move(slot.error()));
        break;
      }
      if (slot->count != frame->size()) {
        loop_error = matte_failed(
            fmt::format("input buffer holds {} values, expected {}", slot->count, frame->size()));
        break;
      }
      if (slot->f16 != frame->is_f16()) {
        loop_error =
            matte_failed(fmt::format("input is {} values of another type/size than the model's {}",
                                     frame->size(), slot->count));
        break;
      }
      const auto copy_start = Clock::now();
      std::memcpy(slot->data, frame->data(), frame->bytes());
      double copy_seconds = seconds_since(copy_start);
      const auto model_start = Clock::now();
      double model_seconds = 0;
      auto next = rvm_step(session, *state.states, state.downsample_ratio,
                           [&](const TensorView& fgr, const TensorView& pha) {
                             model_seconds = seconds_since(model_start);
                             const auto out_start = Clock::now();
                             auto refused = copy_outputs(fgr, pha, width, height, pair);
                             copy_seconds += seconds_since(out_start);
                             return refused;
                           });
      if (!next) {
        loop_error = matte_failed(std::move(next.error()));
        break;
      }
      state.states = std::move(*next);
      state.model_seconds += model_seconds;
      state.copy_seconds += copy_seconds;
      spent_frames.send(std::move(*frame));
      const auto send_start = Clock::now();
      const bool sent = results.send(std::move(pair));
      encoder_wait += seconds_since(send_start);
      if (!sent) {
        break;  // the writer has gone; its error, if any, is reported below
      }
      ++done;
      if (request.frames_done) {
        request.frames_done(done);
      }
    }
  } catch (const std::exception& error) {
    loop_error = matte_failed(error.what());
  }

  frames.close();
  results.close_sending();
  if (loop_error) {
    kill_both();
  }
  reader_thread.join();
  writer_thread.join();
  if (writer_error) {
    decoder->kill_group(core::KillMode::immediate);
  }
  const core::SubprocessResult& decoded = decoder->wait();
  const core::SubprocessResult& encoded = encoder->wait();
  finishing_since.store(0);

  std::optional<core::AppError> watched;
  {
    const std::lock_guard lock(verdict.mutex);
    watched = verdict.error;
  }
  if (watched) {
    return std::unexpected(std::move(*watched));
  }
  if (loop_error) {
    return std::unexpected(std::move(*loop_error));
  }
  if (reader_error) {
    return std::unexpected(
        step_failed(texts::kStepReadFrames, *reader_error, decoder_stderr.text()));
  }
  if (writer_error) {
    return std::unexpected(
        step_failed(texts::kStepWriteMatte, *writer_error, encoder_stderr.text()));
  }
  if (!decoded.success()) {
    return std::unexpected(step_failed(texts::kStepReadFrames, {}, decoder_stderr.text()));
  }
  if (!encoded.success()) {
    return std::unexpected(step_failed(texts::kStepWriteMatte, {}, encoder_stderr.text()));
  }
  if (done == 0) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("matte_failed", std::string(texts::kNoFrames)), decoder_stderr.text()));
  }
  MattePipelineStats stats;
  stats.provider = session.provider;
  stats.frames = done;
  stats.model_seconds = state.model_seconds;
  stats.copy_seconds = state.copy_seconds;
  stats.decoder_wait_seconds = decoder_wait;
  stats.encoder_wait_seconds = encoder_wait;
  stats.reader_convert_seconds = reader.convert_seconds;
  stats.writer_convert_seconds = writer_convert_seconds;
  stats.elapsed_seconds = seconds_since(started);
  return stats;
}

core::Result<MattePipelineStats> run_matte_task(const MatteTaskRequest& request) {
  auto lock = core::lock_unless_cancelled(matting_lock(), request.cancel);
  if (!lock) {
    return std::unexpected(std::move(lock.error()));
  }
  if (auto cancelled = core::check_cancelled(request.cancel); !cancelled) {
    return std::unexpected(std::move(cancelled.error()));
  }
  SessionCache& cache = session_cache();
  if (!cache.session || cache.model != request.model || cache.device != request.device) {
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
  fmt::print(stderr, "[matte] {}\n", matte_summary(*stats));
  return stats;
}

}  // namespace zorvik::matte
