// The one runner of ffmpeg and ffprobe. A run starts the program in its own process group with
// no standard input, keeps the tail of its standard error, optionally captures its standard
// output or reads ffmpeg's progress from it, and ends early (killing the whole group) when the
// job's cancel flag is set, when ffmpeg stops making progress for longer than the stall limit,
// or when the caller's own watch says so. A failed run comes back as an `AppError` worded by
// ffmpeg_error.hpp. The call blocks: run it on the blocking pool (long command bodies already
// are).
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::media {

inline constexpr std::size_t kStderrKeepBytes = 65'536;
inline constexpr std::uint64_t kDefaultStallSecs = 120;

// How much a pass has ffmpeg write on standard error.
enum class FfmpegLog {
  // Errors only: the text ffmpeg_error.hpp words a failure from, without the stream listing.
  errors = 1,
  // "info": the measuring filters (silencedetect, loudnorm, volumedetect, ebur128) print what
  // they found at this level, and the pass reads it back from the stderr tail.
  measures,
};

// What every ffmpeg pass starts with: "-hide_banner", "-nostdin", "-y", "-loglevel" and "error"
// (or "info" for `FfmpegLog::measures`). "-y" because a pass writes into a temporary its caller
// has already created, and ffmpeg without standard input would refuse that name.
std::vector<std::string> ffmpeg_base_args(FfmpegLog log = FfmpegLog::errors);

// What every ffprobe reading starts with: errors only, the answer as JSON on standard output.
std::vector<std::string> ffprobe_base_args();

// The stall limit in whole seconds from the FFMPEG_STALL_SECS override, read at every call:
// 120 when unset or not a plain unsigned number, else clamped to 10..3600.
std::uint64_t ffmpeg_stall_secs();
std::uint64_t parse_stall_secs(const std::optional<std::string>& text);

// The output time of the progress block being read, if one of its lines gave it.
struct ProgressState {
  std::optional<double> seconds;
};

// Feeds one line of ffmpeg's "-progress" output; answers the seconds of output done when the
// line closes a block that said how far it got.
std::optional<double> parse_progress_line(ProgressState& state, std::string_view line);

// Keeps the last `keep` bytes of a stream while it is appended to, trimming only when the
// buffer passes twice that, so the cost stays proportional to the output.
class StderrTail {
 public:
  explicit StderrTail(std::size_t keep) : keep_(keep) {}
  void append(std::string_view chunk);
  // The last `keep` bytes as text, invalid UTF-8 replaced.
  std::string text() const;

 private:
  std::size_t keep_;
  std::string buffer_;
};

enum class RunPriority {
  normal = 1,
  background,  // lower CPU priority, for passes the user is not waiting on
};

struct FfmpegRun {
  // The program to run; empty means the located ffmpeg (`ffmpeg_path`).
  std::filesystem::path program;
  // The arguments after the program name, exactly as given (with `progress`, the runner puts
  // "-progress", "pipe:1", "-nostats" in front).
  std::vector<std::string> args;
  // A short text naming the pass in failure messages ("ffprobe", "ทำไฟล์ตัวอย่าง...").
  std::string step;
  // Always given; a caller without a job passes a fresh flag that nobody sets.
  core::CancelFlag cancel;

  // Progress mode: standard output carries ffmpeg's progress blocks, and `on_progress` receives
  // the seconds of output done once per block (also when they did not move; it runs on the
  // child's reader thread and must return quickly and not throw).
  bool progress = false;
  std::function<void(double seconds)> on_progress;

  // Every run has a stall watchdog. With progress, a stall is no advance of the output time for
  // longer than the limit; without, no output at all and no processor time used by the child
  // (an ffmpeg blocked opening a named pipe or a dead network drive). Unset reads
  // `ffmpeg_stall_secs` once the run starts watching; a test sets a short one.
  std::optional<std::chrono::milliseconds> stall_limit;

  // Without progress: how many bytes of standard output to keep (0 discards it). Output past
  // the limit is read and dropped, and the result says it was truncated.
  std::size_t stdout_limit = 0;

  std::size_t stderr_keep = kStderrKeepBytes;
  RunPriority priority = RunPriority::normal;

  // An extra stop condition checked every `watch_interval` while the child runs: an error ends
  // the run (the child is killed) with that error. Used for passes with limits of their own.
  std::function<std::optional<core::AppError>()> watch;
  std::chrono::milliseconds watch_interval{250};

  // The opened input files the child inherits under their own numbers (`InputFile::pass_to`).
  std::vector<int> passed_files;
};

struct RunOutput {
  std::string stdout_bytes;  // at most `stdout_limit` bytes
  bool stdout_truncated = false;
  std::string stderr_tail;  // the last `stderr_keep` bytes of standard error, as text
};

// A watch for passes with a time limit of their own: once `deadline` passes it ends the run with
// `timeout` and `message`.
std::function<std::optional<core::AppError>()> deadline_watch(
    std::chrono::steady_clock::time_point deadline, std::string message);

// Runs one pass. Failures: `cancelled`; `ffmpeg_missing` (no ffmpeg located, naming "ffmpeg",
// or the program did not start, naming the program - "ffmpeg" for the located one - with the
// system's reason as detail); `ffmpeg_failed` for a non-zero exit (worded from the stderr tail)
// or a stall (reason "stalled", with or without progress); the watch's own error.
core::Result<RunOutput> run_ffmpeg(const FfmpegRun& run);

}  // namespace zorvik::media
