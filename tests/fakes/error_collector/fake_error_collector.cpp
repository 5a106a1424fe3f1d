/*
 * Plays an error collector for tests: one POST handler checks the key and the body, stores the
 * events and picks the reply's status. The test-side calls run on other threads, so they share
 * that state with the handler under one mutex. A refused request is counted but neither stores
 * events nor uses up a queued status.
 */
#include "fakes/error_collector/fake_error_collector.hpp"

namespace zorvik::fakes {

std::string host_of_url(const std::string& url) {
  std::string rest = url.substr(url.find("://") == std::string::npos ? 0 : url.find("://") + 3);
  return rest.substr(0, rest.find_first_of(":/"));
}

FakeErrorCollector::FakeErrorCollector(const std::string& base_url, std::string api_key)
    : api_key_(std::move(api_key)), server_({host_of_url(base_url)}) {
  server_.post("/api/v2/events", [this](const FakeRequest& request, FakeResponse& response) {
    bool silent = false;
    int status = 202;
    {
      std::lock_guard lock(mutex_);
      ++requests_;
      if (request.get_header_value("Authorization") != "Bearer " + api_key_) {
        response.status = 401;
        return;
      }
      // Parsing without exceptions yields a discarded value for malformed JSON, which is no array
      // and so gets 400.
      const auto body = nlohmann::json::parse(request.body, nullptr, false);
      if (!body.is_array() || request.get_header_value("Content-Type") != "application/json") {
        response.status = 400;
        return;
      }
      for (const auto& event : body) {
        events_.push_back(event);
      }
      silent = silent_;
      if (!statuses_.empty()) {
        status = statuses_.front();
        statuses_.pop_front();
      }
    }
    // Held outside the lock, or events() and request_count() would block too.
    if (silent) {
      server_.hold();
      return;
    }
    response.status = status;
    response.set_content("", "application/json");
  });
}

void FakeErrorCollector::answer_next(std::vector<int> statuses) {
  std::lock_guard lock(mutex_);
  statuses_.assign(statuses.begin(), statuses.end());
}

void FakeErrorCollector::stop_answering() {
  std::lock_guard lock(mutex_);
  silent_ = true;
}

std::vector<nlohmann::json> FakeErrorCollector::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::size_t FakeErrorCollector::request_count() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

}  // namespace zorvik::fakes
