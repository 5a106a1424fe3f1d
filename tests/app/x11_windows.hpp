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

// Whether `window` is the topmost mapped top-level window, and whether it has the keyboard.
bool is_topmost(const std::string& display, unsigned long window);
bool has_input_focus(const std::string& display, unsigned long window);

// A plain window of the test's own over the whole screen, raised and given the keyboard, as
// another program in front would be; it goes with the object.
class CoveringWindow {
 public:
  explicit CoveringWindow(const std::string& display);
  ~CoveringWindow();
  CoveringWindow(const CoveringWindow&) = delete;
  CoveringWindow& operator=(const CoveringWindow&) = delete;
  unsigned long id() const { return window_; }

 private:
  void* display_ = nullptr;  // the connection that owns the window
  unsigned long window_ = 0;
};

}  // namespace zorvik::testing
