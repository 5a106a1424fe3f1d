// Delivery to the error collector: the collector's address and key (build settings), the POST of
// a list of events, and `send_crash_event`, which keeps duplicates and floods away (a failure with
// the same fingerprint leaves once per run, at most 20 events leave in any 10 minutes) and sends
// nothing while crash reporting is off. Every call blocks: run it on the blocking pool.
#pragma once

#include "crash/crash_event.hpp"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <expected>
#include <mutex>
#include <string>
#include <unordered_set>

namespace zorvik::crash {

// The collector's base address and its API key, as the build sets them.
std::string collector_base_url();
std::string collector_api_key();

// POST `<base without trailing slashes>/api/v2/events` with the bearer key and the compact JSON
// list of `events`. Any HTTP status is an answer; only a failed transfer (or a client that could
// not be built) is the error text.
std::expected<int, std::string> post_crash_events(const nlohmann::json& events);

// The duplicate and flood guard: fingerprints sent during this run (never forgotten) and the
// times of recent sends.
class SendGuard {
 public:
  static constexpr std::size_t kMaxSendsPerWindow = 20;
  static constexpr auto kWindow = std::chrono::seconds(600);

  // Whether an event with `fingerprint` may leave at `now`; when it may, its fingerprint and the
  // time are recorded. An event held back by the flood limit is not remembered.
  bool admit(std::uint64_t fingerprint, std::chrono::steady_clock::time_point now);

 private:
  std::mutex mutex_;
  std::unordered_set<std::uint64_t> sent_;                   // guarded by mutex_
  std::deque<std::chrono::steady_clock::time_point> times_;  // guarded by mutex_, oldest first
};

// The guard of this process, shared by every sender.
SendGuard& crash_send_guard();

struct SendOutcome {
  enum class Kind : std::uint8_t {
    not_sent = 1,  // reporting off, a duplicate, or held back by the flood limit
    sent,          // the collector answered `status`
    failed,        // the transfer failed: `error`
  };
  Kind kind = Kind::not_sent;
  int status = 0;
  std::string error;

  bool delivered() const { return kind == Kind::sent && status >= 200 && status <= 299; }
};

// Sends `event` alone when crash reporting is active and the guard admits it.
SendOutcome send_crash_event(const CrashEvent& event);

}  // namespace zorvik::crash
