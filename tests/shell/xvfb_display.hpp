// A private X display for one test process: starts Xvfb on a free display number (Xvfb picks it
// and writes it back) and points DISPLAY at it; the server stops with the object.
#pragma once

#include "core/subprocess.hpp"

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace zorvik::testing {

class XvfbDisplay {
 public:
  XvfbDisplay() {
    auto state = std::make_shared<State>();
    core::SubprocessOptions options;
    options.program = "Xvfb";
    options.args = {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"};
    options.stdout_options = core::OutputOptions::lines([state](std::string_view line) {
      std::lock_guard lock(state->mutex);
      if (!state->display) {
        state->display = ":" + std::string(line);
        state->changed.notify_all();
      }
    });
    auto started = core::Subprocess::start(std::move(options));
    if (!started) {
      throw std::runtime_error("Xvfb did not start: " + started.error().message());
    }
    server_.emplace(std::move(*started));
    std::unique_lock lock(state->mutex);
    // A hang guard only: Xvfb answers within a moment.
    if (!state->changed.wait_for(lock, std::chrono::seconds(30),
                                 [&] { return state->display.has_value(); })) {
      throw std::runtime_error("Xvfb did not report its display");
    }
    display_ = *state->display;
    ::setenv("DISPLAY", display_.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
  }

  ~XvfbDisplay() {
    if (server_) {
      server_->kill_group(core::KillMode::immediate);
      server_->wait();
    }
  }

  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  const std::string& display() const { return display_; }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<std::string> display;
  };
  std::optional<core::Subprocess> server_;
  std::string display_;
};

}  // namespace zorvik::testing
