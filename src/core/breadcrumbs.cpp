#include "core/breadcrumbs.hpp"

#include "core/clock.hpp"
#include "core/crash_session.hpp"
#include "core/scrub_secrets.hpp"

namespace zorvik::core {
namespace {

struct Trail {
  std::mutex mutex;
  std::deque<std::string> lines;  // oldest first
  BreadcrumbForwarder forwarder;  // guarded by `mutex`
};

Trail& trail() {
  // Never destroyed: threads may add lines while static destructors run.
  static Trail* instance = new Trail();
  return *instance;
}

}  // namespace

void add_breadcrumb(std::string_view text) {
  const CrashSessionState* state = crash_session_state();
  if (state == nullptr) {
    return;
  }
  std::string line = scrub_secrets(text, kBreadcrumbMaxChars);

  auto& shared = trail();
  std::lock_guard lock(shared.mutex);
  while (shared.lines.size() >= kBreadcrumbLimit) {
    shared.lines.pop_front();
  }
  if (shared.forwarder) {
    try {
      shared.forwarder(line, unix_micros_now());
    } catch (...) {
      // Forwarding is best effort; the line still goes into the trail.
    }
  }
  shared.lines.push_back(std::move(line));
  // Failures are ignored: the marker is a help for the next start, never a reason to fail.
  (void)write_crash_session(state->crash_folder(), state->started_millis,
                            std::vector<std::string>(shared.lines.begin(), shared.lines.end()));
}

std::vector<std::string> crash_trail_snapshot() {
  if (crash_session_state() == nullptr) {
    return {};
  }
  auto& shared = trail();
  std::lock_guard lock(shared.mutex);
  return {shared.lines.begin(), shared.lines.end()};
}

std::optional<std::vector<std::string>> crash_trail_try_snapshot() {
  if (crash_session_state() == nullptr) {
    return std::vector<std::string>();
  }
  auto& shared = trail();
  std::unique_lock lock(shared.mutex, std::try_to_lock);
  if (!lock.owns_lock()) {
    return std::nullopt;
  }
  return std::vector<std::string>(shared.lines.begin(), shared.lines.end());
}

CrashTrailGuard crash_trail_lock() {
  auto& shared = trail();
  return CrashTrailGuard{std::unique_lock(shared.mutex), shared.lines};
}

void set_breadcrumb_forwarder(BreadcrumbForwarder forwarder) {
  auto& shared = trail();
  std::lock_guard lock(shared.mutex);
  shared.forwarder = std::move(forwarder);
}

}  // namespace zorvik::core
