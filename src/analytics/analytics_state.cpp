/*
 * Owns the one analytics state of the process and the way its queue is written to disk.
 * `analytics_state_lock` creates the state on first use and hands it out together with its lock.
 * `save_analytics_queue` takes the state by reference and does not lock, so it runs inside a guard
 * the caller already holds.
 */
#include "analytics/analytics_state.hpp"

#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/json_reader.hpp"

#include <random>

namespace zorvik::analytics {

core::record::Read<nlohmann::json> read_event_params(const nlohmann::json& value) {
  if (!value.is_object()) {
    return core::json_reader::fault(core::json_reader::invalid_type_text(value, "a map"));
  }
  return value;
}

const core::record::Table& Queued::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&Queued::name>("name"),
      record::required<&Queued::params, read_event_params>("params"),
      record::required<&Queued::ts>("ts"),
      record::optional<&Queued::uid>("uid", record::Empty::omit),
  };
  static constexpr record::Table kTable{"Queued", kFields};
  return kTable;
}

void AnalyticsState::trim_queue() {
  while (queue.size() > kMaxQueuedEvents)
    queue.pop_front();
}

namespace {

AnalyticsState new_state() {
  AnalyticsState state;
  std::random_device random;
  // The mask clears the top bit: 0xFFFFFFFF becomes 2147483647.
  const std::uint32_t number = random() & 0x7FFF'FFFFu;
  // One clock reading serves both fields, so a fresh client id ends in the session number.
  const std::uint64_t now = core::now_unix_secs();
  state.client_id = std::to_string(number) + "." + std::to_string(now);
  state.session_id = now;
  return state;
}

}  // namespace

AnalyticsGuard analytics_state_lock() {
  // Function-local statics are built once even when threads race here, and the state exists before
  // the guard takes the mutex.
  static std::mutex mutex;
  static AnalyticsState state = new_state();
  return AnalyticsGuard(mutex, state);
}

void save_analytics_queue(const AnalyticsState& state) {
  if (!state.data_dir)
    return;
  // The dump below writes invalid UTF-8 as U+FFFD; nlohmann's default handler would throw instead.
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& event : state.queue)
    list.push_back(core::record::write(event));
  (void)core::write_file_replace(
      *state.data_dir / kQueueFileName,
      list.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

}  // namespace zorvik::analytics
