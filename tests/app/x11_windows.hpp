// What the tests need of X11, kept apart from GoogleTest (the X headers define macros that
// clash with it): find a process's top-level window and close it as a window manager would.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace zorvik::testing {

struct TopLevelWindow {
  unsigned long id = 0;
  std::string title;
  int width = 0;
  int height = 0;
};

// The mapped top-level window of process `pid` on `display`, if it has one.
std::optional<TopLevelWindow> find_window_of(const std::string& display, pid_t pid);

// Sends WM_DELETE_WINDOW, what the close button of a window manager sends.
bool request_close(const std::string& display, unsigned long window);

}  // namespace zorvik::testing
