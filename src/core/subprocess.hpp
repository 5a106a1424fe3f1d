// The one way the program runs an outside program (ffmpeg, ffprobe, whisper, the clip
// downloader, Chromium, the agents, the dialog child): an options struct in, a result struct
// out. The program is given as an argument vector, never as a shell string. Each child runs in a
// process group of its own, so stopping it also stops whatever it started. The kernel kills each
// child when this process ends, however it ends (a SIGKILL included), so a child never works on
// for a program that is gone; what the child itself started is the child's to end. Our pipe ends
// are close-on-exec and the child gets only its three standard streams, and the files its caller
// hands it by name (`SubprocessOptions::passed_files`), so children never hold each other's
// pipes.
#pragma once

#include "core/cancel.hpp"

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace zorvik::core {

// What the child reads on its standard input.
enum class StdinMode {
  null = 1,  // nothing: /dev/null
  data,      // `SubprocessOptions::stdin_data`, then end of input
  pipe,      // a pipe kept open for `Subprocess::write_stdin` until `close_stdin`
};

// What becomes of one output stream. With neither capture nor a callback the stream goes to
// /dev/null. Callbacks run on the child's reader thread, one call at a time per child.
struct OutputOptions {
  static constexpr std::size_t kDefaultCaptureLimitBytes = 8 * 1024 * 1024;

  // Keep the output in the result, at most `capture_limit_bytes` of it (the first ones); what
  // comes after is read and dropped, and the result is marked truncated.
  bool capture = false;
  std::size_t capture_limit_bytes = kDefaultCaptureLimitBytes;

  // Every piece of output as it arrives.
  std::function<void(std::string_view)> on_chunk;

  // Every line, without its line feed and without a carriage return before it. With
  // `carriage_return_ends_line` a lone carriage return ends a line too (progress lines that a
  // tool rewrites in place). A last line without a line break is delivered at the end; a line
  // longer than kMaxLineBytes is delivered in pieces of that size.
  std::function<void(std::string_view)> on_line;
  bool carriage_return_ends_line = false;
  static constexpr std::size_t kMaxLineBytes = 1024 * 1024;

  static OutputOptions discard() { return {}; }
  static OutputOptions captured(std::size_t limit_bytes = kDefaultCaptureLimitBytes);
  static OutputOptions chunks(std::function<void(std::string_view)> callback);
  static OutputOptions lines(std::function<void(std::string_view)> callback);
};

// The child's environment: the current one with changes, or (with `inherit` false) only `set`.
struct EnvironmentOptions {
  bool inherit = true;
  std::vector<std::pair<std::string, std::string>> set;  // added, or replacing a variable
  std::vector<std::string> unset;                        // removed from the inherited set
};

// How `kill_group` stops a child.
enum class KillMode {
  graceful = 1,  // SIGTERM to the group, SIGKILL after the grace period if the child still runs
  immediate,     // SIGKILL to the group at once
};

struct SubprocessOptions {
  // A path (anything with a "/"; a relative one is taken from our own working folder), or a bare
  // name searched in the child's PATH (our PATH when the child's environment has none): the
  // first regular file there with the executable bit.
  std::string program;
  std::vector<std::string> args;  // the arguments after the program name

  std::optional<std::filesystem::path> working_folder;
  EnvironmentOptions environment;

  StdinMode stdin_mode = StdinMode::null;
  std::string stdin_data;  // for StdinMode::data

  OutputOptions stdout_options;
  OutputOptions stderr_options;

  // Ends the child (gracefully, with the group) when it runs longer; the result says timed out.
  std::optional<std::chrono::milliseconds> timeout;
  // Ends the child (gracefully, with the group) once the flag is set; the result says cancelled.
  std::optional<CancelFlag> cancel;
  // How long a child has between SIGTERM and SIGKILL when it is stopped. 0 means SIGKILL at once.
  std::chrono::milliseconds kill_grace{2000};

  // Runs the child (and what it starts) at a lower CPU priority (nice 10).
  bool background_priority = false;

  // Open files the child keeps, each under the same descriptor number it has here, so that an
  // argument can name it ("/proc/self/fd/N"): a file checked and opened once, which the child
  // reads whatever has been renamed over its name since. Each must be open and above the
  // standard streams (else the start fails with EBADF); the caller keeps them open until `start`
  // returns. Every other descriptor of ours stays out of the child.
  std::vector<int> passed_files;
};

struct SubprocessResult {
  // The exit status; 128 + N for a child ended by signal N; -1 when the status could not be
  // collected.
  int exit_code = -1;
  std::optional<int> term_signal;  // the signal that ended the child, if one did

  bool timed_out = false;  // we stopped it because of `timeout`
  bool cancelled = false;  // we stopped it because the cancel flag was set
  bool killed = false;     // we stopped it, for any reason (also `kill_group`)

  std::string stdout_text;  // when captured
  std::string stderr_text;  // when captured
  bool stdout_truncated = false;
  bool stderr_truncated = false;

  // Ended by itself with status 0.
  bool success() const { return exit_code == 0 && !killed; }
};

// Why a child could not be started. A missing program is its own kind so callers can say
// plainly that the tool is not installed.
struct SpawnError {
  enum class Kind {
    program_not_found = 1,
    not_executable,
    working_folder_missing,
    system,  // pipes, the spawn itself
  };
  Kind kind = Kind::system;
  std::string program;
  std::error_code error;

  // A short English description, such as "program `ffmpeg` was not found".
  std::string message() const;
};

// A running child. Moving is allowed (a moved-from handle may only be destroyed); destroying a
// handle whose child still runs kills the whole group at once and collects the child, so no child
// outlives the code that started it by accident.
class Subprocess {
 public:
  static std::expected<Subprocess, SpawnError> start(SubprocessOptions options);

  Subprocess(Subprocess&&) noexcept;
  Subprocess& operator=(Subprocess&&) noexcept;
  Subprocess(const Subprocess&) = delete;
  Subprocess& operator=(const Subprocess&) = delete;
  ~Subprocess();

  // The child's process id, which is also its process group id.
  pid_t pid() const;

  // With StdinMode::pipe: writes all of `data`, blocking while the child does not read. False
  // when the input is not a pipe, was closed, or the child stopped reading. Call it and
  // `close_stdin` from one thread at a time.
  bool write_stdin(std::string_view data);
  void close_stdin();

  // Stops the child and every process in its group. Does nothing once the child has ended.
  void kill_group(KillMode mode = KillMode::graceful);

  // Blocks until the child has ended and its output is read, and answers the result (the same
  // one at every call).
  const SubprocessResult& wait();
  // Waits at most `timeout`; answers whether the child has ended.
  bool wait_for(std::chrono::milliseconds timeout);

 private:
  struct Impl;
  explicit Subprocess(std::unique_ptr<Impl> impl);
  friend std::expected<SubprocessResult, SpawnError> run(SubprocessOptions options);
  std::unique_ptr<Impl> impl_;
};

// Starts the child, feeds it, reads it and waits for it to end.
std::expected<SubprocessResult, SpawnError> run(SubprocessOptions options);

// The first regular file named `name` with the executable bit in the folders of `path_value`
// (":"-separated; an empty entry means the current folder). Nothing when `name` is empty or holds
// a "/".
std::optional<std::filesystem::path> find_on_path(std::string_view name,
                                                  std::string_view path_value);
// The same search in our own PATH.
std::optional<std::filesystem::path> find_on_path(std::string_view name);

// `folder`/`name` when it is a regular file with the executable bit. Nothing when `name` is
// empty or holds a "/".
std::optional<std::filesystem::path> find_in_folder(std::string_view name,
                                                    const std::filesystem::path& folder);

}  // namespace zorvik::core
