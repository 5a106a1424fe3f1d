/*
 * Queues usage events and clears them again, and reports the user hash. Tracking and clearing
 * share one locked state and its queue file, and each holds the lock until both are dealt with.
 */
#include "commands/analytics_commands.hpp"

#include "analytics/analytics_config.hpp"
#include "analytics/analytics_state.hpp"
#include "analytics/track.hpp"
#include "core/clock.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

namespace zorvik::analytics {

namespace {

using commands::NoArgs;

struct TrackArgs {
  std::vector<InEvent> events;
  static constexpr auto fields() {
    return std::tuple(commands::arg::array("events", &TrackArgs::events));
  }
};

void analytics_track(const TrackArgs& args) {
  // With analytics off, neither the queue nor the file is touched.
  if (!analytics_enabled())
    return;

  TrackContext context;
  context.uid = analytics_user_id();  // before the lock: it may read the secret store
  // Read once, so all events of one call share the same context time.
  context.ts = core::unix_micros_now();
  // Held until the function returns, so a clear cannot fall between the queueing and the save.
  auto state = analytics_state_lock();
  context.session_id = state->session_id;
  queue_events(*state, args.events, context);
  // Saved even when nothing was accepted, so the file always mirrors the queue.
  save_analytics_queue(*state);
}

void analytics_clear() {
  auto state = analytics_state_lock();
  state->queue.clear();
  // Without a data directory, only the queue in memory is emptied.
  if (state->data_dir) {
    std::error_code ignored;
    // The error_code overload does not throw, and a file that is already gone is no error.
    std::filesystem::remove(*state->data_dir / kQueueFileName, ignored);
  }
}

std::optional<std::string> analytics_user_hash() {
  return analytics_user_id();
}

}  // namespace

void register_analytics_commands(commands::CommandRegistry& registry) {
  registry.add_quick<TrackArgs, void>("analytics_track", analytics_track);
  registry.add_quick<NoArgs, void>("analytics_clear", analytics_clear);
  registry.add_quick<NoArgs, std::optional<std::string>>("analytics_user_hash",
                                                         analytics_user_hash);
}

}  // namespace zorvik::analytics
