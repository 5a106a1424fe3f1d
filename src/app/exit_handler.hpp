// The end of a run: the crash session ends (the marker is removed and can no longer be written
// back) and usage analytics get one last, short chance to deliver their queue. The app runs it
// on the shell's final exit event (shell_callbacks.hpp); the test host's `--setup` at its stop.
#pragma once

#include <chrono>
#include <functional>

namespace zorvik::app {

inline constexpr auto kAnalyticsFlushDeadline = std::chrono::seconds(3);

struct ExitHandling {
  std::function<bool()> analytics_configured;
  // Sends the analytics queue; blocks until the sending is over. Runs on the shared runtime.
  std::function<void()> analytics_send;
  std::chrono::milliseconds flush_deadline = kAnalyticsFlushDeadline;
};

// The product's wiring: the build's analytics secret and one delivery pass of the queue (a pass
// cut off at the deadline loses nothing: the queue file still holds what it took).
ExitHandling default_exit_handling();

void end_app_run(const ExitHandling& handling);
// With the product's wiring.
void end_app_run();

}  // namespace zorvik::app
