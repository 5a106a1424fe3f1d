// What commands need of the application's windows, installed once the shell runs (the test host
// has no windows and installs nothing). Calls come from blocking-pool threads; the shell's side
// carries them to the main thread and waits.
#pragma once

#include "app/help_window.hpp"

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>

namespace zorvik::app {

class AppWindows {
 public:
  virtual ~AppWindows() = default;

  // The native id of the window whose page calls commands (the X11 window), when it has one.
  virtual std::optional<std::int64_t> main_window_id() = 0;

  // Shows `url` in the help window of `kind`: an open one is brought to the front (and sent to
  // `url` when it shows another address), else a new one is built. The error is the shell's.
  virtual std::expected<void, std::string> show_help(HelpKind kind, const std::string& url) = 0;
};

void install_app_windows(std::shared_ptr<AppWindows> windows);
// Null until installed.
std::shared_ptr<AppWindows> app_windows();

// The rejection of a window command called from somewhere that has no window.
inline constexpr char kNoCallingWindow[] = "the calling web view is not the web view of a window";

}  // namespace zorvik::app
