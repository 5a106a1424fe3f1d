// The error collector on loopback: `POST /api/v2/events` under the collector's real host name,
// taking a JSON list of events with the bearer key it was given. It answers 202 unless a test
// arranges other statuses or a collector that never answers, and keeps every event it took.
#pragma once

#include "fakes/fake_https_server.hpp"

#include <nlohmann/json.hpp>

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace zorvik::fakes {

class FakeErrorCollector {
 public:
  // `base_url` is the collector's address as the build sets it ("https://host[/…]").
  FakeErrorCollector(const std::string& base_url, std::string api_key);

  FakeHttpsServer& server() { return server_; }
  const FakeHttpsServer& server() const { return server_; }

  // The next requests get these statuses, one each, in order; then 202 again.
  void answer_next(std::vector<int> statuses);
  // Every request from now on is held without an answer until the server stops.
  void stop_answering();

  // Every event of every request that carried the right key, in arrival order (also those
  // answered with an error status).
  std::vector<nlohmann::json> events() const;
  // How many requests arrived at the events endpoint.
  std::size_t request_count() const;

 private:
  std::string api_key_;
  mutable std::mutex mutex_;
  std::deque<int> statuses_;            // guarded by mutex_
  bool silent_ = false;                 // guarded by mutex_
  std::vector<nlohmann::json> events_;  // guarded by mutex_
  std::size_t requests_ = 0;            // guarded by mutex_
  // Last, so it stops (and its handlers end) before the members they use go.
  FakeHttpsServer server_;
};

// The host of an "https://host[:port][/…]" address.
std::string host_of_url(const std::string& url);

}  // namespace zorvik::fakes
