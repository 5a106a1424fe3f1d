#include "media/ffmpeg_runner.hpp"

#include "core/ascii_text.hpp"
#include "core/env.hpp"
#include "core/jobs.hpp"
#include "core/process_alive.hpp"
#include "core/subprocess.hpp"
#include "core/try.hpp"
#include "core/utf8.hpp"
#include "media/decimal_text.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/tool_location.hpp"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

namespace zorvik::media {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::uint64_t kMinStallSecs = 10;
constexpr std::uint64_t kMaxStallSecs = 3600;
constexpr auto kStallCheckInterval = std::chrono::seconds(2);
// A watch asked for more often than this would only burn a core.
constexpr auto kMinWatchInterval = std::chrono::milliseconds(10);
// ffmpeg reports the same time again while it is stuck; less than this is no movement.
constexpr double kMinAdvanceSecs = 0.001;

// "HH:MM:SS.micro" as seconds; nothing for a negative time or another shape.
std::optional<double> parse_clock_time(std::string_view value) {
  if (value.starts_with('-')) {
    return std::nullopt;
  }
  std::array<double, 3> parts{};
  std::size_t count = 0;
  while (true) {
    const auto colon = value.find(':');
    if (count == parts.size()) {
      return std::nullopt;
    }
    const auto part = parse_decimal_f64(value.substr(0, colon));
    if (!part || *part < 0) {
      return std::nullopt;
    }
    parts[count++] = *part;
    if (colon == std::string_view::npos) {
      break;
    }
    value.remove_prefix(colon + 1);
  }
  if (count != parts.size()) {
    return std::nullopt;
  }
  return parts[0] * 3600 + parts[1] * 60 + parts[2];
}

// What the progress reader and the watchdog share during one run.
struct RunState {
  std::atomic<SteadyClock::rep> last_activity{0};
  ProgressState progress;
  double last_seen = -1.0;
  std::function<void(double)> on_progress;

  void touch() { last_activity.store(SteadyClock::now().time_since_epoch().count()); }
  SteadyClock::duration idle() const {
    return SteadyClock::now().time_since_epoch() - SteadyClock::duration(last_activity.load());
  }
};

}  // namespace

std::vector<std::string> ffmpeg_base_args(FfmpegLog log) {
  return {"-hide_banner", "-nostdin", "-y", "-loglevel",
          log == FfmpegLog::measures ? "info" : "error"};
}

std::vector<std::string> ffprobe_base_args() {
  return {"-v", "error", "-print_format", "json"};
}

std::uint64_t parse_stall_secs(const std::optional<std::string>& text) {
  if (!text) {
    return kDefaultStallSecs;
  }
  const auto value = parse_decimal_u64(*text);
  if (!value) {
    return kDefaultStallSecs;
  }
  return std::clamp(*value, kMinStallSecs, kMaxStallSecs);
}

std::uint64_t ffmpeg_stall_secs() {
  return parse_stall_secs(core::env_override_utf8("FFMPEG_STALL_SECS"));
}

std::optional<double> parse_progress_line(ProgressState& state, std::string_view line) {
  line = core::trim_ascii_space(line);
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) {
    return std::nullopt;
  }
  const auto key = core::trim_ascii_space(line.substr(0, equals));
  const auto value = core::trim_ascii_space(line.substr(equals + 1));
  if (key == "progress") {
    return std::exchange(state.seconds, std::nullopt);
  }
  if (key == "out_time_us" || key == "out_time_ms") {
    // ffmpeg prints microseconds under both names.
    if (const auto micros = parse_decimal_i64(value); micros && *micros >= 0) {
      state.seconds = static_cast<double>(*micros) / 1'000'000.0;
    }
    return std::nullopt;
  }
  if (key == "out_time" && !state.seconds) {
    state.seconds = parse_clock_time(value);
  }
  return std::nullopt;
}

void StderrTail::append(std::string_view chunk) {
  buffer_.append(chunk);
  if (buffer_.size() > 2 * keep_) {
    buffer_.erase(0, buffer_.size() - keep_);
  }
}

std::string StderrTail::text() const {
  std::string_view kept = buffer_;
  if (kept.size() > keep_) {
    kept.remove_prefix(kept.size() - keep_);
  }
  return core::utf8_lossy(kept);
}

namespace {

// The program to start and the name failure messages give it.
struct Program {
  std::filesystem::path path;
  std::string name;
};

core::Result<Program> resolve_program(const FfmpegRun& run) {
  if (!run.program.empty()) {
    return Program{run.program, run.program.string()};
  }
  auto located = TRY(ffmpeg_path());
  return Program{std::move(located), "ffmpeg"};
}

// The subprocess options for one run, wired to the stderr tail and the shared run state. The
// reader thread writes those while the child runs; the caller's thread reads them after `wait`,
// which orders the two.
core::SubprocessOptions child_options(const FfmpegRun& run, const std::filesystem::path& program,
                                      const std::shared_ptr<StderrTail>& tail,
                                      const std::shared_ptr<RunState>& state) {
  core::SubprocessOptions options;
  options.program = program.string();
  if (run.progress) {
    options.args = {"-progress", "pipe:1", "-nostats"};
  }
  options.args.insert(options.args.end(), run.args.begin(), run.args.end());
  options.stdin_mode = core::StdinMode::null;
  options.cancel = run.cancel;
  // A stopped pass is thrown away, so nothing is gained by letting ffmpeg finish its file.
  options.kill_grace = std::chrono::milliseconds(0);
  options.background_priority = run.priority == RunPriority::background;
  options.passed_files = run.passed_files;

  // Without progress any output is a sign of life; with it only the output time is.
  const bool output_is_activity = !run.progress;
  options.stderr_options =
      core::OutputOptions::chunks([tail, state, output_is_activity](std::string_view chunk) {
        tail->append(chunk);
        if (output_is_activity) {
          state->touch();
        }
      });
  if (run.progress) {
    options.stdout_options = core::OutputOptions::lines([state](std::string_view line) {
      const auto seconds = parse_progress_line(state->progress, line);
      if (!seconds) {
        return;
      }
      if (*seconds > state->last_seen + kMinAdvanceSecs) {
        state->last_seen = *seconds;
        state->touch();
      }
      if (state->on_progress) {
        state->on_progress(*seconds);
      }
    });
  } else {
    options.stdout_options = run.stdout_limit > 0 ? core::OutputOptions::captured(run.stdout_limit)
                                                  : core::OutputOptions{};
    options.stdout_options.on_chunk = [state](std::string_view) { state->touch(); };
  }
  return options;
}

// The stall limit of a run, and how it is quoted in the stalled message (whole seconds).
std::chrono::milliseconds stall_limit_of(const FfmpegRun& run) {
  if (run.stall_limit) {
    return std::max(*run.stall_limit, kMinWatchInterval);
  }
  return std::chrono::seconds(ffmpeg_stall_secs());
}

std::uint64_t quoted_stall_secs(const FfmpegRun& run) {
  if (run.stall_limit) {
    const auto secs = std::chrono::ceil<std::chrono::seconds>(stall_limit_of(run)).count();
    return static_cast<std::uint64_t>(std::max<std::int64_t>(secs, 1));
  }
  return ffmpeg_stall_secs();
}

// Waits for the child while looking at the stall limit and the caller's watch; answers why it
// ended the child early, if it did. The reader thread ends the child itself when the cancel flag
// is set, so this thread only wakes for the other two. Without progress the child's processor
// time counts as activity too: a pass that writes a file and prints nothing still works.
std::optional<core::AppError> watch_child(const FfmpegRun& run, core::Subprocess& child,
                                          RunState& state) {
  const auto limit = stall_limit_of(run);
  auto tick =
      std::clamp<std::chrono::milliseconds>(limit / 4, kMinWatchInterval, kStallCheckInterval);
  if (run.watch) {
    tick = std::min(tick, std::clamp<std::chrono::milliseconds>(
                              run.watch_interval, kMinWatchInterval, kStallCheckInterval));
  }
  std::optional<std::uint64_t> cpu_ticks;
  std::optional<core::AppError> stopped;
  while (!child.wait_for(tick)) {
    if (run.cancel.is_set()) {
      continue;
    }
    if (run.watch) {
      stopped = run.watch();
    }
    if (!stopped && !run.progress) {
      if (const auto now_ticks = core::process_cpu_ticks(child.pid());
          now_ticks && now_ticks != cpu_ticks) {
        if (cpu_ticks) {
          state.touch();
        }
        cpu_ticks = now_ticks;
      }
    }
    if (!stopped && state.idle() > limit) {
      stopped = ffmpeg_stalled_error(quoted_stall_secs(run), run.step);
    }
    if (stopped) {
      child.kill_group(core::KillMode::immediate);
      break;
    }
  }
  return stopped;
}

// How the ended child's result reads to the caller.
core::Result<RunOutput> run_outcome(const FfmpegRun& run, const core::SubprocessResult& result,
                                    std::optional<core::AppError> stopped, const StderrTail& tail) {
  if (result.cancelled || run.cancel.is_set()) {
    return std::unexpected(core::cancelled_error());
  }
  if (stopped) {
    return std::unexpected(std::move(*stopped));
  }
  if (result.exit_code < 0) {
    return std::unexpected(
        ffmpeg_failed_error(run.step, "the exit status of the child could not be collected"));
  }
  if (result.exit_code != 0) {
    return std::unexpected(ffmpeg_failed_error(run.step, tail.text()));
  }
  RunOutput output;
  output.stdout_bytes = result.stdout_text;
  output.stdout_truncated = result.stdout_truncated;
  output.stderr_tail = tail.text();
  return output;
}

}  // namespace

std::function<std::optional<core::AppError>()> deadline_watch(
    std::chrono::steady_clock::time_point deadline, std::string message) {
  return [deadline, message = std::move(message)]() -> std::optional<core::AppError> {
    if (std::chrono::steady_clock::now() >= deadline) {
      return core::app_error_new("timeout", message);
    }
    return std::nullopt;
  };
}

core::Result<RunOutput> run_ffmpeg(const FfmpegRun& run) {
  TRY(core::check_cancelled(run.cancel));
  auto program = TRY(resolve_program(run));

  auto tail = std::make_shared<StderrTail>(run.stderr_keep);
  auto state = std::make_shared<RunState>();
  state->on_progress = run.on_progress;
  state->touch();
  auto child = core::Subprocess::start(child_options(run, program.path, tail, state));
  if (!child) {
    return std::unexpected(ffmpeg_missing_error(program.name, child.error().error.message()));
  }

  auto stopped = watch_child(run, *child, *state);
  const core::SubprocessResult& result = child->wait();
  return run_outcome(run, result, std::move(stopped), *tail);
}

}  // namespace zorvik::media
