/*
 * Translates an agent command into the options of core::run and its result back into an output or
 * a failure. The input is taken by value and its larger parts are moved out along the way, so a
 * field must not be read after its move.
 */
#include "platform/cli_process.hpp"

#include "core/subprocess.hpp"
#include "core/utf8.hpp"
#include "platform/tool_path.hpp"

#include <fmt/format.h>

namespace zorvik::platform {

namespace {

constexpr char kCannotStart[] = "เปิดโปรแกรมไม่ได้ ({})";

}  // namespace

std::expected<CliRunOutput, CliRunFailure> run_cli_command(CliRunInput input) {
  core::SubprocessOptions options;
  options.program = input.executable.string();
  options.args = std::move(input.args);
  options.working_folder = input.current_folder;
  options.environment.unset = agent_env_vars_to_clear();
  // The executable's own folder goes into building the search path. When no path comes back, PATH
  // is not set here.
  if (auto path = build_tool_path_env(input.executable.parent_path())) {
    options.environment.set.emplace_back("PATH", std::move(*path));
  }
  if (input.extra_env) {
    options.environment.set.push_back(std::move(*input.extra_env));
  }
  if (input.stdin_text) {
    options.stdin_mode = core::StdinMode::data;
    options.stdin_data = std::move(*input.stdin_text);
  }
  options.stdout_options = core::OutputOptions::captured(kCliStreamCapBytes);
  options.stderr_options = core::OutputOptions::captured(kCliStreamCapBytes);
  if (input.line_sink) {
    // The converted text is a temporary that lives for this one call, so a sink that keeps a line
    // must copy it.
    options.stdout_options.on_line = [sink = std::move(input.line_sink)](std::string_view line) {
      sink(core::utf8_lossy(line));
    };
  }
  options.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(input.time_limit);
  options.cancel = input.cancel;
  // Agents are stopped at once, with everything they started, like a forced tree kill.
  options.kill_grace = std::chrono::milliseconds(0);

  auto result = core::run(std::move(options));
  if (!result) {
    if (result.error().kind == core::SpawnError::Kind::program_not_found) {
      return std::unexpected(CliRunFailure{CliRunFailure::Kind::not_installed, {}});
    }
    return std::unexpected(CliRunFailure{CliRunFailure::Kind::cannot_start,
                                         fmt::format(kCannotStart, result.error().message())});
  }
  // Checked before the output is built, so text collected before a cancel is dropped, while a
  // time-out keeps its text.
  if (result->cancelled) {
    return std::unexpected(CliRunFailure{CliRunFailure::Kind::cancelled, {}});
  }
  CliRunOutput output;
  // The cap counts raw bytes. One invalid byte becomes a three-byte U+FFFD, so the converted text
  // can be longer than the cap.
  output.stdout_text = core::utf8_lossy(result->stdout_text);
  output.stderr_text = core::utf8_lossy(result->stderr_text);
  output.timed_out = result->timed_out;
  output.exited = !result->killed;
  output.exit_code = result->exit_code;
  return output;
}

}  // namespace zorvik::platform
