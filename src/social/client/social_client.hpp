// `SocialClient`: the one process-wide object every social command and posting job works with.
// It holds the build's OAuth configuration, the platforms' endpoint table, the key-store access
// of the token entries, the social HTTP client (its own identity, connect 10 s, no redirect
// followed, each request sets its own limit), the token refresh lock and the upload timings.
// Nothing in it changes after it is built; tests build clients of their own.
#pragma once

#include "social/social_error.hpp"

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::core::http {
class Client;
}

namespace zorvik::social {

struct SocialOAuthConfig {
  // The maker's TikTok auth broker, which performs TikTok's token and revoke requests.
  std::string broker_base{};
  std::optional<std::string> tiktok_client_key{};  // TikTok's client secret is never here
  std::optional<std::string> google_client_id{};
  std::optional<std::string> google_client_secret{};  // not confidential for an installed app
};

// The broker every build uses unless it sets ZORVIK_SOCIAL_BROKER_BASE.
inline constexpr std::string_view kDefaultBrokerBase = "https://auth.zorvik.app/social";

// The build's configuration: each setting trimmed, an empty one left absent (the default broker
// base stays).
SocialOAuthConfig build_oauth_config();

// Absolute HTTPS addresses without a trailing "/"; the paths are appended as they stand.
struct SocialEndpoints {
  std::string google_authorize;
  std::string google_token;
  std::string google_revoke;
  std::string google_api_base;
  std::string youtube_analytics_base;
  std::string tiktok_web_base;
  std::string tiktok_api_base;

  // The platforms' published addresses.
  static SocialEndpoints published();
};

// The public web sites a post's address is made on.
inline constexpr std::string_view kYouTubeWebSite = "https://www.youtube.com";
inline constexpr std::string_view kTikTokWebSite = "https://www.tiktok.com";

// The scopes sign-in asks for.
inline constexpr std::string_view kTikTokScopes = "user.info.basic,video.publish,video.list";
inline constexpr std::string_view kYouTubeUploadScope =
    "https://www.googleapis.com/auth/youtube.upload";
inline constexpr std::string_view kYouTubeReadonlyScope =
    "https://www.googleapis.com/auth/youtube.readonly";
inline constexpr std::string_view kYouTubeAnalyticsScope =
    "https://www.googleapis.com/auth/yt-analytics.readonly";
// The three Google scopes joined by single spaces.
std::string google_scopes();

// The upload sizes of the posting job.
inline constexpr std::uint64_t kYouTubeChunkBytes = 8'388'608;
inline constexpr std::uint64_t kTikTokSingleChunkLimit = 20'000'000;
inline constexpr std::uint64_t kTikTokChunkBytes = 10'000'000;

struct SocialTimings {
  // The upload retries wait this times 2^n; TikTok's publish polls wait 5 times it (at most
  // 25 s).
  std::chrono::milliseconds retry_base{1000};
  // How long sign-in waits for the browser's redirect.
  std::chrono::milliseconds oauth_wait{std::chrono::minutes(5)};
};

// Get, set and delete of one named secret; failures are the store's texts.
class SocialKeyStore {
 public:
  virtual ~SocialKeyStore() = default;
  virtual std::expected<std::optional<std::string>, std::string> get(
      std::string_view name) const = 0;
  virtual std::expected<void, std::string> set(std::string_view name,
                                               std::string_view value) const = 0;
  // A missing entry is no failure.
  virtual std::expected<void, std::string> remove(std::string_view name) const = 0;
};

// The operating system's credential store (secrets/keychain.hpp).
std::shared_ptr<const SocialKeyStore> keychain_key_store();

// Shows an address in the user's default browser; false when that could not be asked.
using BrowserOpener = std::function<bool(const std::string& address)>;

struct SocialClientParts {
  SocialOAuthConfig config;
  SocialEndpoints endpoints = SocialEndpoints::published();
  SocialTimings timings{};
  std::shared_ptr<const SocialKeyStore> key_store{};  // null: the keychain
  BrowserOpener open_in_browser{};                    // null: the desktop's opener
};

class SocialClient {
 public:
  // The failure's text when the HTTP client cannot be built.
  static std::expected<std::shared_ptr<SocialClient>, std::string> build(SocialClientParts parts);

  const SocialOAuthConfig& config() const { return parts_.config; }
  const SocialEndpoints& endpoints() const { return parts_.endpoints; }
  const SocialTimings& timings() const { return parts_.timings; }
  const SocialKeyStore& key_store() const { return *parts_.key_store; }
  const core::http::Client& http() const { return *http_; }
  // Serialises every token renewal of every connection (token_refresh.hpp); timed, so that a
  // waiting renewal can give up when its job is cancelled.
  std::timed_mutex& refresh_lock() const { return refresh_lock_; }
  bool open_in_browser(const std::string& address) const;

  SocialClient(const SocialClient&) = delete;
  SocialClient& operator=(const SocialClient&) = delete;

 private:
  SocialClient(SocialClientParts parts, std::shared_ptr<const core::http::Client> http);

  SocialClientParts parts_;
  std::shared_ptr<const core::http::Client> http_;
  mutable std::timed_mutex refresh_lock_;
};

// Whether direct posting is switched on (the build's `social_live`).
bool social_live();

// The process-wide client, built on first use from the build's configuration. A client whose
// HTTP layer cannot be set up is a fatal internal error: it throws std::runtime_error("http
// client"), which the command dispatch reports as `internal`.
std::shared_ptr<const SocialClient> social_client();

// The client for the gated commands: `social_off` while direct posting is switched off.
SocialResult<std::shared_ptr<const SocialClient>> live_social_client();

}  // namespace zorvik::social
