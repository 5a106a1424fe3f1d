// The analytics collector on loopback: the Measurement Protocol's `POST /mp/collect` under its
// real host name, with `measurement_id` and `api_secret` in the query and one JSON body per
// batch. It answers 204 unless a test arranges other statuses for given requests or a collector
// that never answers; every request is kept with its parsed body.
#pragma once

#include "fakes/fake_https_server.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace zorvik::fakes {

class FakeAnalyticsCollector {
 public:
  struct Batch {
    std::string measurement_id;
    std::string api_secret;
    nlohmann::json body;
  };

  // `collect_url` is the endpoint as the build sets it ("https://host/mp/collect").
  explicit FakeAnalyticsCollector(const std::string& collect_url);

  FakeHttpsServer& server() { return server_; }
  const FakeHttpsServer& server() const { return server_; }

  // The request with this number (from 1, counted over the fake's life) gets `status`.
  void answer_request(std::size_t number, int status);
  // Every request from now on is held without an answer until the server stops.
  void stop_answering();
  // Runs before each answer with the request's number (what the app does meanwhile).
  void on_request(std::function<void(std::size_t number)> hook);

  // Every request, in arrival order.
  std::vector<Batch> batches() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::size_t, int> statuses_;    // guarded by mutex_
  bool silent_ = false;                    // guarded by mutex_
  std::vector<Batch> batches_;             // guarded by mutex_
  std::function<void(std::size_t)> hook_;  // guarded by mutex_
  // Last, so it stops (and its handlers end) before the members they use go.
  FakeHttpsServer server_;
};

}  // namespace zorvik::fakes
