// Delivery of the queued usage events to the analytics collector (the Measurement Protocol's
// collect endpoint): a pass takes the whole queue, leaves out events older than 71 hours, groups
// the rest by user id and posts them in batches of 25. A pass that fails anywhere puts every
// event it took back in front of the queue; there is no other retry. A background task runs a
// pass every 30 seconds; the exit runs one last pass and waits for it at most 3 seconds.
#pragma once

#include "analytics/analytics_state.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::analytics {

inline constexpr std::size_t kBatchSize = 25;
inline constexpr std::int64_t kMaxEventAgeMicros = 255'600'000'000;  // 71 hours
inline constexpr auto kFlushInterval = std::chrono::seconds(30);

// One POST of a pass.
struct DeliveryRequest {
  std::string url;
  nlohmann::json body;  // {client_id, events: [{name, params, timestamp_micros}], user_id?}
};

// The collect endpoint with `measurement_id` and `api_secret`, in that order.
std::string delivery_url(std::string_view api_secret);

// The requests of a pass over `events` (queue order) at `now_micros`: events older than 71 hours
// left out, one group per user id (the events without one form one group) in the order of their
// first event, each group cut into batches of 25.
std::vector<DeliveryRequest> delivery_requests(std::span<const Queued> events,
                                               std::string_view client_id, std::uint64_t now_micros,
                                               std::string_view api_secret);

// One pass. Blocks until it is over; run it on the blocking pool. Nothing is reported: a failed
// pass leaves its events queued for the next.
void analytics_send();

// Starts the task that runs a pass every 30 seconds for the life of the process (once).
void start_analytics_flush_task();

}  // namespace zorvik::analytics
