// Runs one agent command (a model turn, a version or sign-in probe, `node --version`) as a child
// process: without the agents' key and endpoint variables, with the agents' search path, fed an
// optional text on its standard input, its output collected up to a cap, optionally passed on
// line by line, and stopped together with everything it started when the time limit passes or
// the caller cancels.
#pragma once

#include "core/cancel.hpp"

#include <chrono>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::platform {

// Each collected stream keeps at most this many bytes; the rest is read and dropped so that a
// talkative child never blocks on a full pipe.
inline constexpr std::size_t kCliStreamCapBytes = 32 * 1024 * 1024;

struct CliRunInput {
  std::filesystem::path executable;
  std::vector<std::string> args;
  // Written to the child's standard input, which is then closed; without it the input is the
  // null device.
  std::optional<std::string> stdin_text;
  std::filesystem::path current_folder;
  // Set last, so it also reaches the child when its name is one of the cleared ones.
  std::optional<std::pair<std::string, std::string>> extra_env;
  std::chrono::seconds time_limit{20};
  std::optional<core::CancelFlag> cancel;
  // Every line of standard output (without its line break, invalid UTF-8 replaced), in order,
  // while the child runs. Never called from two threads at once.
  std::function<void(std::string_view)> line_sink;
};

struct CliRunOutput {
  std::string stdout_text;  // UTF-8, invalid sequences replaced by U+FFFD
  std::string stderr_text;
  bool exited = false;  // ended by itself (not by the time limit)
  int exit_code = -1;   // meaningful when `exited`; 128 + N for a child ended by signal N
  bool timed_out = false;
};

// Why a run gave no output: the executable does not exist, it could not be started otherwise
// (`text` "เปิดโปรแกรมไม่ได้ (…)" with the system's reason), or the flag was set (the tree is gone
// by then).
struct CliRunFailure {
  enum class Kind { not_installed, cannot_start, cancelled };
  Kind kind = Kind::cannot_start;
  std::string text;  // for `cannot_start`
};

// A time-out is an output with `timed_out` set and what was collected before.
std::expected<CliRunOutput, CliRunFailure> run_cli_command(CliRunInput input);

}  // namespace zorvik::platform
