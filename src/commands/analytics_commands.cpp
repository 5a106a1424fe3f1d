#include "commands/analytics_commands.hpp"

#include "analytics/analytics_config.hpp"
#include "analytics/analytics_state.hpp"
#include "analytics/track.hpp"
#include "core/clock.hpp"

#include <filesystem>
#include <system_error>
#include <tuple>
#include <vector>

namespace zorvik::analytics {

namespace {

using commands::NoArgs;
using commands::Reply;

struct TrackArgs {
  std::vector<InEvent> events;
  static constexpr auto fields() {
    return std::tuple(commands::arg::array("events", &TrackArgs::events));
  }
};

Reply analytics_track(const TrackArgs& args) {
  if (!analytics_enabled())
    return Reply::null();

  TrackContext context;
  context.uid = analytics_user_id();  // before the lock: it may read the secret store
  context.ts = core::unix_micros_now();
  auto state = analytics_state_lock();
  context.session_id = state->session_id;
  queue_events(*state, args.events, context);
  // Saved even when nothing was accepted, so the file always mirrors the queue.
  save_analytics_queue(*state);
  return Reply::null();
}

Reply analytics_clear() {
  auto state = analytics_state_lock();
  state->queue.clear();
  if (state->data_dir) {
    std::error_code ignored;
    std::filesystem::remove(*state->data_dir / kQueueFileName, ignored);
  }
  return Reply::null();
}

Reply analytics_user_hash() {
  if (auto user = analytics_user_id())
    return Reply::ok(*user);
  return Reply::null();
}

}  // namespace

void register_analytics_commands(commands::CommandRegistry& registry) {
  registry.add_quick<TrackArgs>("analytics_track", analytics_track);
  registry.add_quick<NoArgs>("analytics_clear", analytics_clear);
  registry.add_quick<NoArgs>("analytics_user_hash", analytics_user_hash);
}

}  // namespace zorvik::analytics
