/*
 * Runs the file dialog in a child process and sorts the outcome into chosen paths, a cancel, an
 * unavailable picker or a crash. The error's prefix carries that distinction as plain text, and
 * `dialog_crash_event` later reads it back from there.
 */
#include "app/pick_dialog_parent.hpp"

#include "core/ascii_text.hpp"
#include "core/dialog_paths.hpp"
#include "core/subprocess.hpp"
#include "core/utf8.hpp"

#include <cstdint>
#include <cstdio>

namespace zorvik::app {
namespace {

constexpr std::string_view kUnavailable = "picker_unavailable:";
constexpr std::string_view kCrashed = "picker_crashed:";

}  // namespace

// The cast gives negative values a fixed form: 139 becomes "0x0000008b", -1 becomes "0xffffffff".
std::string picker_crashed_text(int status) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "0x%08x", static_cast<std::uint32_t>(status));
  return std::string(kCrashed) + digits;
}

PickRun run_dialog_child(const std::filesystem::path& program, const PickOptions& options) {
  core::SubprocessOptions child;
  child.program = program.string();
  child.args = {"--pick-dialog"};
  child.stdin_mode = core::StdinMode::data;
  child.stdin_data = pick_request_line(options);
  child.stdout_options = core::OutputOptions::captured();
  // The child is never stopped by us: it ends when the user has chosen, or when it crashes.
  const auto result = core::run(std::move(child));
  if (!result) {
    return std::unexpected(std::string(kUnavailable) + result.error().message());
  }
  // Must precede the non-zero test, which would otherwise report an unreadable status as a crash.
  if (result->exit_code == -1 && !result->term_signal) {
    return std::unexpected(std::string(kUnavailable) + "the child's exit status could not be read");
  }
  // Any non-zero status takes this path, including the child's own 2 and 3.
  if (result->exit_code != 0) {
    return std::unexpected(picker_crashed_text(result->exit_code));
  }
  const std::string text = core::utf8_lossy(result->stdout_text);
  auto reply = parse_pick_reply(core::trim_ascii_space(text));
  if (!reply) {
    return std::unexpected(std::string(kUnavailable) + reply.error());
  }
  // The outer value says the reply was readable, the inner one that paths were chosen; a cancel
  // records nothing.
  if (*reply) {
    core::record_dialog_paths(
        **reply, options.kind == "save" ? core::DialogKind::saved : core::DialogKind::opened);
  }
  return std::move(*reply);
}

std::optional<DialogCrashEvent> dialog_crash_event(std::string_view error_text,
                                                   std::vector<std::string> trail) {
  // 14 is the length of "picker_crashed" without its colon.
  if (error_text.size() < 14 || !error_text.starts_with("picker_crashed")) {
    return std::nullopt;
  }
  std::string_view status = error_text;
  // Strips repeated prefixes, so text wrapped twice still leaves only the status.
  while (status.starts_with(kCrashed)) {
    status.remove_prefix(kCrashed.size());
  }
  DialogCrashEvent event;
  event.source = "file-dialog-crash";
  event.error_type = "file_dialog_crash";
  event.message = "Windows file dialog process died (" + std::string(status) + ")";
  event.trail = std::move(trail);
  return event;
}

}  // namespace zorvik::app
