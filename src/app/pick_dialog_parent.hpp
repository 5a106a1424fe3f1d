// The application's side of the file dialog: the dialog runs in a child process of our own
// executable (`--pick-dialog`), so that whatever the system loads into it can crash only the
// child. One child per call; the wait lasts as long as the user keeps the dialog open.
#pragma once

#include "app/pick_options.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::app {

// The chosen paths (none when the user cancelled), or the error text: "picker_unavailable:"
// with the failure's own text, or "picker_crashed:0x" with the child's exit status as eight
// lower-case hexadecimal digits (a child killed by signal N reports 128 + N).
using PickRun = std::expected<std::optional<std::vector<std::string>>, std::string>;

// Starts `program --pick-dialog` with `options` (its `owner` as the caller set it) on standard
// input, standard error to nowhere, and waits for it. Blocking: for the blocking pool.
PickRun run_dialog_child(const std::filesystem::path& program, const PickOptions& options);

std::string picker_crashed_text(int status);

// What crash reporting is told of a crashed child.
struct DialogCrashEvent {
  std::string source;      // "file-dialog-crash"
  std::string error_type;  // "file_dialog_crash"
  std::string message;     // "Windows file dialog process died (0x…)"
  std::vector<std::string> trail;
};

// The event for an error text of `run_dialog_child`, when that text tells of a crashed child.
std::optional<DialogCrashEvent> dialog_crash_event(std::string_view error_text,
                                                   std::vector<std::string> trail);

}  // namespace zorvik::app
