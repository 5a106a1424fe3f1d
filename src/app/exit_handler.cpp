#include "app/exit_handler.hpp"

#include "analytics/analytics_config.hpp"
#include "analytics/delivery.hpp"
#include "core/crash_session.hpp"
#include "core/runtime.hpp"

#include <future>
#include <memory>

namespace zorvik::app {

ExitHandling default_exit_handling() {
  return ExitHandling{
      .analytics_configured = [] { return analytics::analytics_enabled(); },
      .analytics_send = [] { analytics::analytics_send(); },
  };
}

void end_app_run(const ExitHandling& handling) {
  if (const core::CrashSessionState* state = core::crash_session_state()) {
    core::end_crash_session(state->crash_folder());
  }
  if (!handling.analytics_configured || !handling.analytics_configured() ||
      !handling.analytics_send) {
    return;
  }
  // The send runs on the runtime; the main thread waits for it at most until the deadline and
  // then leaves it where it stands (the process is about to end).
  auto finished = std::make_shared<std::promise<void>>();
  auto done = finished->get_future();
  core::Runtime::instance().spawn_blocking([finished, send = handling.analytics_send] {
    try {
      send();
    } catch (...) {
      // Its result is not used either way.
    }
    finished->set_value();
  });
  (void)done.wait_for(handling.flush_deadline);
}

void end_app_run() {
  static const ExitHandling handling = default_exit_handling();
  end_app_run(handling);
}

}  // namespace zorvik::app
