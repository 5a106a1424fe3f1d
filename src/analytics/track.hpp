// Validation and queueing of the usage events the front end reports. Bad names, keys and
// values are dropped silently: tracking never fails on content.
#pragma once

#include "analytics/analytics_state.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zorvik::analytics {

inline constexpr std::size_t kMaxEventsPerCall = 50;
inline constexpr std::size_t kMaxParamsPerEvent = 25;
inline constexpr std::uint64_t kEngagementTimeMsec = 100;

// One reported event. `params` is an object (keys in ascending byte order), empty when absent.
struct InEvent {
  std::string name;
  nlohmann::json params = nlohmann::json::object();

  // `name` must be text; `params`, when present, an object (a null is refused too); other
  // members are ignored.
  static const core::record::Table& fields();
};

// 1 to 40 bytes, a lower-case ASCII letter first, then only `a`-`z`, `0`-`9` and `_`. The rule
// of event names and of parameter keys.
bool is_valid_event_name(std::string_view name);

// What one call shares: its user id and time, and the run's session number.
struct TrackContext {
  std::optional<std::string> uid;
  std::uint64_t ts = 0;
  std::uint64_t session_id = 0;
};

// The first 25 members in key order whose key is a valid name and whose value is a boolean, a
// number, or a text of at most 40 bytes of `A`-`Z`, `a`-`z`, `0`-`9`, `_`, `.` and `-`; then
// `app_version`, `os` and `session_id` set over whatever came in, and `engagement_time_msec` =
// 100 added when the event has none.
nlohmann::json clean_params(const nlohmann::json& params, std::uint64_t session_id);

// Queues the valid events among the first 50 (an invalid one uses its place too), then drops
// the oldest events beyond 500. Answers how many were queued.
std::size_t queue_events(AnalyticsState& state, std::span<const InEvent> events,
                         const TrackContext& context);

}  // namespace zorvik::analytics
