/*
 * Keeps the two test overrides, the live setting and the client, and builds a browser opener that
 * plays a user who consents. The setters and getters share one mutex, so a test may change an
 * override while another thread reads it. The opener reports success at once and leaves two GETs
 * to a background task: first the consent address, then the place its redirect names.
 */
#include "core/http.hpp"
#include "core/http_service.hpp"
#include "core/runtime.hpp"
#include "social/client/social_client_override.hpp"
#include "social/testing.hpp"

#include <mutex>

namespace zorvik::social {
namespace {

std::mutex override_mutex;
std::optional<bool> live_value;                    // guarded by override_mutex
std::shared_ptr<const SocialClient> client_value;  // guarded by override_mutex

// One GET of the stand-in browser; the reply's `location`, when it redirects.
std::optional<std::string> browser_get(const core::http::Client& http, const std::string& url) {
  core::http::ServiceRequest request;
  request.method = core::http::Method::get;
  request.url = url;
  request.timeout = std::chrono::seconds(30);
  auto reply = core::http::service_send(http, std::move(request));
  // A failed send and a status outside 300 to 399 both give none, so a consent address that
  // answers 200 ends the walk after one request.
  if (!reply || reply->head.status < 300 || reply->head.status > 399) {
    return std::nullopt;
  }
  return reply->head.header("location");
}

}  // namespace

std::optional<bool> detail::live_override() {
  std::lock_guard lock(override_mutex);
  return live_value;
}

std::shared_ptr<const SocialClient> detail::client_override() {
  std::lock_guard lock(override_mutex);
  return client_value;
}

void testing::set_live(std::optional<bool> live) {
  std::lock_guard lock(override_mutex);
  live_value = live;
}

void testing::install_client(std::shared_ptr<const SocialClient> client) {
  std::lock_guard lock(override_mutex);
  client_value = std::move(client);
}

SocialOAuthConfig testing::test_oauth_config() {
  return SocialOAuthConfig{
      .broker_base = std::string(kDefaultBrokerBase),
      .tiktok_client_key = "zorvik-test-client-key",
      .google_client_id = "zorvik-test.apps.googleusercontent.com",
      .google_client_secret = "zorvik-test-secret",
  };
}

BrowserOpener testing::consenting_browser() {
  return [](const std::string& address) {
    // The address is copied into the task because the opener's argument may be gone by the time
    // the task runs.
    core::Runtime::instance().spawn_blocking([address] {
      // Redirects must stay unfollowed here: browser_get has to see the 3xx reply itself to read
      // its `location`.
      auto http = core::http::profile_client(core::http::ClientProfile::api_no_redirect);
      if (!http) {
        return;
      }
      // The consent page sends the browser on to the listener, which ends the redirect.
      if (auto next = browser_get(**http, address)) {
        (void)browser_get(**http, *next);
      }
    });
    return true;
  };
}

}  // namespace zorvik::social
