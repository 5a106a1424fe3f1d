/*
 * Sends one GET to the Openverse audio service and turns the outcome into either the reply's body
 * or an AppError. A call to get() first looks at the cooldown, then sends, then sorts the reply by
 * size and status. The cooldown deadline is the only state that changes between calls, so every
 * caller of one client waits out the same 429. The mutex covers just that deadline and is not held
 * while the request runs.
 */
#include "sound/openverse_client.hpp"

#include "catalogue/catalogue_hosts.hpp"
#include "catalogue/catalogue_reply.hpp"
#include "catalogue/stock_text.hpp"
#include "core/http.hpp"
#include "core/http_service.hpp"
#include "core/utf8.hpp"
#include "sound/sound_texts.hpp"

#include <fmt/format.h>

#include <algorithm>

namespace zorvik::sound {
namespace {

std::string wait_text(std::optional<std::uint64_t> seconds) {
  if (!seconds) {
    return std::string(texts::kWaitAWhile);
  }
  // Seconds are shown below two minutes, and a wait of 0 is shown as 1.
  if (*seconds < 120) {
    return fmt::format("{}{}{}", texts::kWaitAbout, std::max<std::uint64_t>(*seconds, 1),
                       texts::kSeconds);
  }
  // Minutes are rounded up so the user is not told to come back too early: 120 s gives 2, 121 s
  // gives 3.
  return fmt::format("{}{}{}", texts::kWaitAbout, *seconds / 60 + (*seconds % 60 != 0 ? 1 : 0),
                     texts::kMinutes);
}

}  // namespace

std::string openverse_audio_url(std::string_view rest) {
  return fmt::format("https://{}/v1/audio/{}", catalogue::kOpenverseApiHost, rest);
}

core::AppError openverse_http_error(int status, std::string_view body,
                                    std::optional<std::uint64_t> retry_after) {
  const std::string detail = catalogue::reply_detail(status, body);
  if (status == 400 || status == 401 || status == 403) {
    return catalogue::catalogue_error("bad_request", texts::kOpenverseRefused, detail);
  }
  if (status == 404) {
    return catalogue::catalogue_error("not_found", texts::kOpenverseGone, detail);
  }
  if (status == 429) {
    auto error = catalogue::catalogue_error(
        "rate_limited",
        fmt::format("{}{}{}", texts::kRateLimitedBefore, wait_text(retry_after),
                    texts::kRateLimitedAfter),
        retry_after ? fmt::format("retry-after {}; {}", *retry_after, detail) : detail);
    error.hint = std::string(texts::kQuotaHint);
    return error;
  }
  return catalogue::catalogue_error("provider_error", texts::kOpenverseDown, detail);
}

OpenverseAudioClient::OpenverseAudioClient(std::shared_ptr<const catalogue::SearchClock> clock)
    : clock_(std::move(clock)) {}

OpenverseAudioClient& OpenverseAudioClient::shared() {
  static OpenverseAudioClient client(catalogue::steady_search_clock());
  return client;
}

core::Result<std::string> OpenverseAudioClient::get(const std::string& url) {
  {
    // The lock ends with this block, so a slow request does not hold up other callers. Calls that
    // pass the check together may all be sent.
    std::lock_guard lock(mutex_);
    const auto now = clock_->now();
    if (cooldown_until_ && now < *cooldown_until_) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*cooldown_until_ - now).count();
      // Rounded up to whole seconds: 1 ms left gives 1 and 1001 ms gives 2. Less than 1 ms left
      // gives 0, which wait_text shows as 1.
      const auto seconds = static_cast<std::uint64_t>((left + 999) / 1000);
      auto error = openverse_http_error(429, "", seconds);
      // Replaces the detail built for a real 429 reply, since no reply exists here; the message
      // and the quota hint stay.
      error.detail = fmt::format("local cooldown {}s (no request sent)", seconds);
      return std::unexpected(std::move(error));
    }
  }
  auto http = core::http::http_client();
  if (!http) {
    return std::unexpected(std::move(http.error()));
  }
  core::http::ServiceRequest request{.method = core::http::Method::get,
                                     .url = url,
                                     .headers = {{"Accept", "application/json"}},
                                     .timeout = kOpenverseTimeout};
  auto sent =
      catalogue::catalogue_send(std::move(*http), std::move(request), kMaxOpenverseReplyBytes);
  if (!sent) {
    return std::unexpected(std::move(sent.error()));
  }
  // A body cut at the limit cannot be read as the page it claims to be.
  if (sent->cut && sent->head.status == 200) {
    return std::unexpected(core::error_with_detail(
        core::app_error_new("provider_error", std::string(texts::kUnreadableReply)),
        "the reply is over " + std::to_string(kMaxOpenverseReplyBytes) + " bytes"));
  }
  const auto retry_after = catalogue::rate_limit_count(sent->head.header("retry-after"));
  const int status = sent->head.status;
  if (status == 429) {
    // A header of 0 becomes 1 s, and one of 100000 becomes 21600 s.
    const auto wait = std::clamp<std::uint64_t>(retry_after.value_or(kDefaultRetryAfter.count()), 1,
                                                kLongestCooldown.count());
    // The clock is read again because the request took time; the wait counts from the reply.
    const auto until = clock_->now() + std::chrono::seconds(wait);
    std::lock_guard lock(mutex_);
    // The deadline only moves later: with 300 s still to run, a 429 asking for 60 s leaves it
    // alone.
    if (!cooldown_until_ || *cooldown_until_ < until) {
      cooldown_until_ = until;
    }
  }
  if (status != 200) {
    return std::unexpected(openverse_http_error(status, sent->body, retry_after));
  }
  return std::move(sent->body);
}

}  // namespace zorvik::sound
