// The run-event handler: on the final exit event it ends the crash session (the marker is
// removed and can no longer be written back) and gives usage analytics one last, short chance
// to deliver their queue. Every other event is ignored, including the request to exit.
#pragma once

#include "shell/shell.hpp"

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

// The product's wiring: the build's analytics secret and the analytics sender.
ExitHandling default_exit_handling();

// What the shell calls for every run event.
void handle_run_event(const shell::RunEvent& event, const ExitHandling& handling);
void handle_run_event(const shell::RunEvent& event);

}  // namespace zorvik::app
