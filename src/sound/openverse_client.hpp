// The anonymous client of the Openverse audio service that music search and music add share:
// one GET of 20 s, guarded by the process-wide cooldown that a 429 reply sets from its
// Retry-After (60 s without one, held to 1 s..6 h). While the cooldown runs nothing is sent and
// the caller gets `rate_limited` at once. The mapping of a refused reply to an error is shared
// with the track download, which maps a file host's 429 the same way.
#pragma once

#include "catalogue/pacing.hpp"
#include "core/app_error.hpp"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::sound {

inline constexpr std::chrono::milliseconds kOpenverseTimeout{20'000};
inline constexpr std::size_t kMaxOpenverseReplyBytes = 2 * 1024 * 1024;
inline constexpr std::chrono::seconds kDefaultRetryAfter{60};
inline constexpr std::chrono::seconds kLongestCooldown{21'600};

// "https://api.openverse.org/v1/audio/" followed by `rest`.
std::string openverse_audio_url(std::string_view rest = {});

// The error of a reply other than 200: 400, 401 and 403 `bad_request`, 404 `not_found`, 429
// `rate_limited` (its wait in the message, "retry-after <s>; " before the detail, and the quota
// hint), anything else `provider_error`; the detail "HTTP <status>: <first 300 characters>".
core::AppError openverse_http_error(int status, std::string_view body,
                                    std::optional<std::uint64_t> retry_after);

class OpenverseAudioClient {
 public:
  explicit OpenverseAudioClient(std::shared_ptr<const catalogue::SearchClock> clock);

  // The process-wide client of the commands, on the steady clock.
  static OpenverseAudioClient& shared();

  // `openverse_get`: the reply's body (its first 2 MiB, invalid UTF-8 replaced) for a 200;
  // otherwise the cooldown's, the transport's or the status's error.
  core::Result<std::string> get(const std::string& url);

  const catalogue::SearchClock& clock() const { return *clock_; }

 private:
  std::shared_ptr<const catalogue::SearchClock> clock_;
  std::mutex mutex_;
  std::optional<catalogue::SearchClock::TimePoint> cooldown_until_;  // guarded by mutex_
};

}  // namespace zorvik::sound
