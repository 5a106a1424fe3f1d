// The process-wide usage-analytics state: the install's client id, the queue of events waiting
// to be sent (oldest first, at most 500), this run's session number and the data folder that
// holds `analytics-queue.json`. Every access goes through `analytics_state_lock`.
#pragma once

#include "core/record.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace zorvik::analytics {

inline constexpr std::size_t kMaxQueuedEvents = 500;
inline constexpr char kQueueFileName[] = "analytics-queue.json";

// One pending usage event. `params` is an object whose keys are kept in ascending byte order.
struct Queued {
  std::string name;
  nlohmann::json params = nlohmann::json::object();
  std::uint64_t ts = 0;  // microseconds since 1970
  std::optional<std::string> uid;

  bool operator==(const Queued&) const = default;
  // name, params, ts, uid (left out when none), as `analytics-queue.json` holds each event.
  static const core::record::Table& fields();
};

// An event's parameters: a JSON object, kept as it is; anything else (null too) is refused.
core::record::Read<nlohmann::json> read_event_params(const nlohmann::json& value);

struct AnalyticsState {
  // "<random 31-bit number>.<seconds since 1970>" at creation; the setup step replaces it with
  // the install's stored id.
  std::string client_id;
  std::deque<Queued> queue;      // oldest first
  std::uint64_t session_id = 0;  // the time the state was created, in seconds since 1970
  std::optional<std::filesystem::path> data_dir;  // unknown until the setup step records it

  // Drops the oldest events until at most `kMaxQueuedEvents` remain.
  void trim_queue();
};

// Holds the analytics lock; the state is reachable only through it.
class AnalyticsGuard {
 public:
  AnalyticsGuard(std::mutex& mutex, AnalyticsState& state) : lock_(mutex), state_(&state) {}
  AnalyticsState& operator*() const { return *state_; }
  AnalyticsState* operator->() const { return state_; }

 private:
  std::unique_lock<std::mutex> lock_;
  AnalyticsState* state_;
};

// Locks the process-wide state, creating it on first use.
AnalyticsGuard analytics_state_lock();

// Writes the queue to `analytics-queue.json` in the data folder as a compact JSON array, oldest
// first. Does nothing while the data folder is unknown; a failed write is not reported (the
// queue then lives in memory only). Call it with the lock held.
void save_analytics_queue(const AnalyticsState& state);

}  // namespace zorvik::analytics
