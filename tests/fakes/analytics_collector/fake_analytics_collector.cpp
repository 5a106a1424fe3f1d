/*
 * Answers posts to the collect path and keeps each one for the test to read. The handler records
 * the request and copies the arranged behaviour under the mutex, then runs the hook and replies
 * with the mutex released. The setters change that same state, so they act on requests recorded
 * after them.
 */
#include "fakes/analytics_collector/fake_analytics_collector.hpp"

#include "fakes/error_collector/fake_error_collector.hpp"

namespace zorvik::fakes {
namespace {

std::string path_of_url(const std::string& url) {
  const std::size_t scheme = url.find("://");
  const std::size_t slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  return slash == std::string::npos ? "/" : url.substr(slash);
}

}  // namespace

FakeAnalyticsCollector::FakeAnalyticsCollector(const std::string& collect_url)
    : server_({host_of_url(collect_url)}) {
  server_.post(path_of_url(collect_url),
               [this](const FakeRequest& request, FakeResponse& response) {
                 bool silent = false;
                 int status = 204;
                 std::size_t number = 0;
                 std::function<void(std::size_t)> hook;
                 {
                   std::lock_guard lock(mutex_);
                   // Parsing does not throw, so a malformed body is kept as a discarded JSON
                   // value.
                   batches_.push_back(Batch{request.get_param_value("measurement_id"),
                                            request.get_param_value("api_secret"),
                                            nlohmann::json::parse(request.body, nullptr, false)});
                   silent = silent_;
                   number = batches_.size();
                   hook = hook_;
                   if (const auto arranged = statuses_.find(number); arranged != statuses_.end()) {
                     status = arranged->second;
                   }
                 }
                 // Called on a copy without the lock, so the hook may use this object's own
                 // methods. This request's status is already chosen by then.
                 if (hook) {
                   hook(number);
                 }
                 if (silent) {
                   server_.hold();
                   return;
                 }
                 response.status = status;
               });
}

void FakeAnalyticsCollector::answer_request(std::size_t number, int status) {
  std::lock_guard lock(mutex_);
  statuses_[number] = status;
}

void FakeAnalyticsCollector::stop_answering() {
  std::lock_guard lock(mutex_);
  silent_ = true;
}

void FakeAnalyticsCollector::on_request(std::function<void(std::size_t)> hook) {
  std::lock_guard lock(mutex_);
  hook_ = std::move(hook);
}

std::vector<FakeAnalyticsCollector::Batch> FakeAnalyticsCollector::batches() const {
  std::lock_guard lock(mutex_);
  return batches_;
}

}  // namespace zorvik::fakes
