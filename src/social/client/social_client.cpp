/*
 * Turns the build's settings into the shared client and decides who gets it. `social_client` reads
 * the configuration once, lets `SocialClient::build` fill in the absent parts and keeps the result
 * for the life of the process. The test overrides are asked on every call, ahead of that kept
 * client, so they work even after it exists. `live_social_client` looks at the switch first, so a
 * switched-off build returns its error without creating a client.
 */
#include "social/client/social_client.hpp"

#include "core/app_error.hpp"
#include "core/desktop_open.hpp"
#include "core/http.hpp"
#include "secrets/keychain.hpp"
#include "social/build_settings.hpp"
#include "social/client/social_client_override.hpp"

#include <stdexcept>
#include <utility>

namespace zorvik::social {
namespace {

// A setting of nothing but white space counts as unset, and "  abc " becomes "abc", so callers
// test only for presence.
std::optional<std::string> setting_value(std::string_view raw) {
  std::string trimmed = core::trim_unicode(raw);
  if (trimmed.empty()) {
    return std::nullopt;
  }
  return trimmed;
}

class KeychainKeyStore final : public SocialKeyStore {
 public:
  std::expected<std::optional<std::string>, std::string> get(std::string_view name) const override {
    return secrets::keychain_get(name);
  }
  std::expected<void, std::string> set(std::string_view name,
                                       std::string_view value) const override {
    return secrets::keychain_set(name, value);
  }
  std::expected<void, std::string> remove(std::string_view name) const override {
    return secrets::keychain_delete(name);
  }
};

bool open_with_desktop_browser(const std::string& address) {
  return core::open_with_desktop(address).has_value();
}

}  // namespace

SocialOAuthConfig build_oauth_config() {
  SocialOAuthConfig config;
  // Only the broker base has a fallback; the other three stay absent, which lets `consent_address`
  // report a platform as not configured.
  config.broker_base = setting_value(build_broker_base()).value_or(std::string(kDefaultBrokerBase));
  config.tiktok_client_key = setting_value(build_tiktok_client_key());
  config.google_client_id = setting_value(build_google_client_id());
  config.google_client_secret = setting_value(build_google_client_secret());
  return config;
}

SocialEndpoints SocialEndpoints::published() {
  return SocialEndpoints{
      .google_authorize = "https://accounts.google.com/o/oauth2/v2/auth",
      .google_token = "https://oauth2.googleapis.com/token",
      .google_revoke = "https://oauth2.googleapis.com/revoke",
      .google_api_base = "https://www.googleapis.com",
      .youtube_analytics_base = "https://youtubeanalytics.googleapis.com",
      .tiktok_web_base = "https://www.tiktok.com",
      .tiktok_api_base = "https://open.tiktokapis.com",
  };
}

std::string google_scopes() {
  std::string scopes(kYouTubeUploadScope);
  scopes.append(" ").append(kYouTubeReadonlyScope);
  scopes.append(" ").append(kYouTubeAnalyticsScope);
  return scopes;
}

std::shared_ptr<const SocialKeyStore> keychain_key_store() {
  static const auto store = std::make_shared<const KeychainKeyStore>();
  return store;
}

// Both null parts are replaced before construction because `key_store()` dereferences its pointer
// and `open_in_browser` calls its function without checking.
std::expected<std::shared_ptr<SocialClient>, std::string> SocialClient::build(
    SocialClientParts parts) {
  auto http = core::http::profile_client(core::http::ClientProfile::api_no_redirect);
  if (!http) {
    return std::unexpected(std::move(http.error()));
  }
  if (!parts.key_store) {
    parts.key_store = keychain_key_store();
  }
  if (!parts.open_in_browser) {
    parts.open_in_browser = open_with_desktop_browser;
  }
  // The constructor is private, which `std::make_shared` could not reach, hence the plain `new`.
  return std::shared_ptr<SocialClient>(new SocialClient(std::move(parts), std::move(*http)));
}

SocialClient::SocialClient(SocialClientParts parts, std::shared_ptr<const core::http::Client> http)
    : parts_(std::move(parts)), http_(std::move(http)) {}

bool SocialClient::open_in_browser(const std::string& address) const {
  return parts_.open_in_browser(address);
}

bool social_live() {
  // The address is compared before the call because an unresolved weak function has a null
  // address, and calling it would crash.
  if (&detail::live_override != nullptr) {
    if (auto live = detail::live_override()) {
      return *live;
    }
  }
  return build_social_live();
}

std::shared_ptr<const SocialClient> social_client() {
  if (&detail::client_override != nullptr) {
    if (auto client = detail::client_override()) {
      return client;
    }
  }
  // A function-local static is initialised once even when several threads arrive together. If the
  // lambda throws, it stays uninitialised and the next call tries again.
  static const std::shared_ptr<const SocialClient> built = [] {
    auto client = SocialClient::build(SocialClientParts{.config = build_oauth_config()});
    if (!client) {
      throw std::runtime_error("http client");
    }
    return std::shared_ptr<const SocialClient>(std::move(*client));
  }();
  return built;
}

SocialResult<std::shared_ptr<const SocialClient>> live_social_client() {
  if (!social_live()) {
    return std::unexpected(social_off_error());
  }
  return social_client();
}

}  // namespace zorvik::social
