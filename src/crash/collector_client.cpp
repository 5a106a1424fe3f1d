/*
 * Sends one crash event to the collector over HTTP, after two gates. The reporting switch is asked
 * first, then the process-wide guard, and only then is the event turned into JSON and posted. The
 * guard records an event before the transfer begins, so a failed post still uses up its
 * fingerprint for this run.
 */
#include "crash/collector_client.hpp"

#include "core/clock.hpp"
#include "core/http.hpp"
#include "core/http_service.hpp"
#include "crash/build_settings.hpp"
#include "crash/crash_settings.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::crash {
namespace {

constexpr std::size_t kReplyLimitBytes = 64 * 1024;
constexpr auto kCollectorTimeout = std::chrono::seconds(20);

}  // namespace

std::string collector_base_url() {
  return std::string(build::kCollectorUrl);
}

std::string collector_api_key() {
  return std::string(build::kCollectorKey);
}

std::expected<int, std::string> post_crash_events(const nlohmann::json& events) {
  auto client = core::http::profile_client(core::http::ClientProfile::error_collector);
  if (!client) {
    return std::unexpected(client.error());
  }
  std::string base = collector_base_url();
  // A base ending in "/" or "//" gives the same URL as one without, with a single slash before the
  // path.
  while (!base.empty() && base.back() == '/') {
    base.pop_back();
  }
  core::http::ServiceRequest request;
  request.method = core::http::Method::post;
  request.url = base + "/api/v2/events";
  request.headers = {{"Authorization", "Bearer " + collector_api_key()},
                     {"Accept", "application/json"},
                     {"Content-Type", "application/json"}};
  request.timeout = kCollectorTimeout;
  request.body = events;
  const auto reply =
      core::http::service_send(**client, std::move(request), {},
                               core::http::ReplyLimits{.max_body_bytes = kReplyLimitBytes});
  if (!reply) {
    const auto& error = reply.error();
    // An oversized reply is told apart from transport trouble because the transfer itself worked;
    // the limit is 64 KiB.
    if (error.kind == core::http::ServiceError::Kind::too_large) {
      return std::unexpected(std::string("the collector's reply is too large"));
    }
    return std::unexpected(error.transport.text.empty() ? std::string("the transfer failed")
                                                        : error.transport.text);
  }
  return reply->head.status;
}

bool SendGuard::admit(std::uint64_t fingerprint, std::chrono::steady_clock::time_point now) {
  // The lock covers both the check and the recording, so two threads holding the same fingerprint
  // cannot both be admitted.
  std::lock_guard lock(mutex_);
  if (sent_.contains(fingerprint)) {
    return false;
  }
  // Looking only at the front is enough because times are added in order. The cast drops
  // fractions: a send 599.9 seconds old counts as 599 and stays, and at 600 it goes.
  while (!times_.empty() &&
         std::chrono::duration_cast<std::chrono::seconds>(now - times_.front()) >= kWindow) {
    times_.pop_front();
  }
  if (times_.size() >= kMaxSendsPerWindow) {
    return false;
  }
  times_.push_back(now);
  sent_.insert(fingerprint);
  return true;
}

SendGuard& crash_send_guard() {
  static auto* guard = new SendGuard();  // never destroyed: senders may outlive statics
  return *guard;
}

SendOutcome send_crash_event(const CrashEvent& event) {
  // Asked before the guard, so an event met while reporting is off does not use up its fingerprint
  // or a place in the window.
  if (!crash_reporting_active()) {
    return {};
  }
  if (!crash_send_guard().admit(crash_fingerprint(event), std::chrono::steady_clock::now())) {
    return {};
  }
  // The endpoint is given a list, so even a single event is wrapped in an array.
  nlohmann::json events = nlohmann::json::array();
  events.push_back(build_crash_event(event, app_environment(), core::unix_millis_now()));
  auto status = post_crash_events(events);
  if (!status) {
    return SendOutcome{.kind = SendOutcome::Kind::failed, .status = 0, .error = status.error()};
  }
  return SendOutcome{.kind = SendOutcome::Kind::sent, .status = *status, .error = {}};
}

}  // namespace zorvik::crash
