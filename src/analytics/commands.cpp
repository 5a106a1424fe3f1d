/*
 * Registers the commands that record usage events, clear them and answer the pseudonymous user id.
 * Tracking and clearing hold the analytics lock from the change in memory through the step on the
 * queue file, so no other holder of the lock comes between the two.
 */
#include "analytics/commands.hpp"

#include "analytics/analytics_config.hpp"
#include "analytics/analytics_state.hpp"
#include "analytics/track.hpp"
#include "core/clock.hpp"

#include <filesystem>
#include <system_error>
#include <vector>

namespace zorvik::analytics {

namespace {

using commands::CallContext;
using commands::Reply;

Reply analytics_track(CallContext& call) {
  auto events = call.required<std::vector<InEvent>>("events");
  if (!events)
    return events.error();

  // Tested after parsing, so malformed `events` are refused even while analytics is off;
  // well-formed ones then get a null reply and are not queued.
  if (!analytics_enabled())
    return Reply::null();

  TrackContext context;
  context.uid = analytics_user_id();  // before the lock: it may read the secret store
  context.ts = core::unix_micros_now();
  auto state = analytics_state_lock();
  context.session_id = state->session_id;
  queue_events(*state, *events, context);
  // Saved even when nothing was accepted, so the file always mirrors the queue.
  save_analytics_queue(*state);
  return Reply::null();
}

Reply analytics_clear(CallContext&) {
  // `analytics_enabled` is not asked here, so clearing also works while analytics is off.
  auto state = analytics_state_lock();
  state->queue.clear();
  if (state->data_dir) {
    // With an `error_code` the removal does not throw when the file is missing or cannot be
    // removed.
    std::error_code ignored;
    std::filesystem::remove(*state->data_dir / kQueueFileName, ignored);
  }
  return Reply::null();
}

Reply analytics_user_hash(CallContext&) {
  if (auto user = analytics_user_id())
    return Reply::ok(*user);
  return Reply::null();
}

}  // namespace

void register_analytics_commands(commands::CommandRegistry& registry) {
  registry.add_quick("analytics_track", analytics_track);
  registry.add_quick("analytics_clear", analytics_clear);
  registry.add_quick("analytics_user_hash", analytics_user_hash);
}

}  // namespace zorvik::analytics
