/*
 * Carries a sign-in from the browser to a stored token set. `social_connect` opens a loopback
 * listener, sends the user to the consent address, waits for the code, exchanges it for tokens,
 * checks the granted scopes, looks up the account and saves the tokens last, so a failure on the
 * way saves none. The verifier and the redirect address tie the steps together: the same values
 * must serve both the consent address and the exchange. The calling thread blocks during the wait,
 * so `social_connect_cancel` has to come from another one.
 */
#include "social/oauth/connect.hpp"

#include "core/ascii_text.hpp"
#include "core/base64.hpp"
#include "core/clock.hpp"
#include "core/number_text.hpp"
#include "core/sha256.hpp"
#include "social/client/social_client.hpp"
#include "social/client/social_http.hpp"
#include "social/oauth/redirect_listener.hpp"
#include "social/oauth/token_exchange.hpp"
#include "social/random_token.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <ranges>

namespace zorvik::social {
namespace {

std::string sha256_hex_of(std::string_view text) {
  core::Sha256 digest;
  digest.update(text);
  return digest.hex();
}

// The scheme and host of an absolute address, followed by "/".
std::string origin_with_slash(std::string_view address) {
  const auto scheme_end = address.find("://");
  if (scheme_end == std::string_view::npos) {
    return std::string(address) + "/";
  }
  const auto path_start = address.find('/', scheme_end + 3);
  return std::string(address.substr(0, path_start)) + "/";
}

// Splits "a, b" into "a" and "b". The pieces are views into `scope`, so the text behind it must
// outlive them.
std::vector<std::string_view> scope_pieces(std::string_view scope, char separator) {
  std::vector<std::string_view> pieces;
  for (const auto piece : std::views::split(scope, separator)) {
    pieces.emplace_back(core::trim_ascii_space(std::string_view(piece.begin(), piece.end())));
  }
  return pieces;
}

// Google's scopes are separated by any white space.
bool google_scope_granted(std::string_view scope, std::string_view wanted) {
  std::size_t i = 0;
  while (i < scope.size()) {
    while (i < scope.size() && core::is_ascii_space(scope[i])) {
      ++i;
    }
    std::size_t end = i;
    while (end < scope.size() && !core::is_ascii_space(scope[end])) {
      ++end;
    }
    // Whole pieces are compared, because a plain substring search would also accept a longer scope
    // that merely contains `wanted`.
    if (end > i && scope.substr(i, end - i) == wanted) {
      return true;
    }
    i = end;
  }
  return false;
}

// What both platform lookups yield. `account_id` is empty when the reply names none, and
// `social_connect` then falls back on the account from the token exchange.
struct LookedUp {
  std::string account_id;
  std::string name;
  std::optional<std::string> handle;
};

// `json_body` adds only the content type header; no body is attached in either case.
core::http::ServiceRequest bearer_request(core::http::Method method, std::string url,
                                          std::string_view access, bool json_body) {
  core::http::Headers headers = {bearer_header(access)};
  if (json_body) {
    headers.push_back({"content-type", std::string(kJsonUtf8)});
  }
  return social_request(method, std::move(url), std::move(headers));
}

SocialResult<LookedUp> look_up_youtube(const SocialClient& client, const TokenSet& tokens) {
  auto reply = send_social_request(client,
                                   bearer_request(core::http::Method::get,
                                                  client.endpoints().google_api_base +
                                                      "/youtube/v3/channels?part=snippet&mine=true",
                                                  tokens.access, false),
                                   kApiTimeout, no_cancel());
  if (!reply) {
    return std::unexpected(std::move(reply.error()));
  }
  const nlohmann::json body = parse_json_body(reply->body);
  if (reply->head.status < 200 || reply->head.status > 299) {
    return std::unexpected(google_error(reply->head.status, body));
  }
  const nlohmann::json* channel = json_at(body, "/items/0");
  // A successful reply without items means the Google account has no channel. The made-up body has
  // the {"error": text} shape `google_error` understands, and since it matches the reason first,
  // the 404 plays no part in the result.
  if (channel == nullptr) {
    return std::unexpected(google_error(404, nlohmann::json{{"error", "channelNotFound"}}));
  }
  return LookedUp{
      .account_id = json_text_at(*channel, "/id").value_or(std::string()),
      .name = json_text_at(*channel, "/snippet/title").value_or("YouTube"),
      .handle = json_text_at(*channel, "/snippet/customUrl"),
  };
}

// The first request must succeed, since it identifies the account; the second only adds the
// handle.
SocialResult<LookedUp> look_up_tiktok(const SocialClient& client, const TokenSet& tokens) {
  const std::string& api = client.endpoints().tiktok_api_base;
  auto reply = send_social_request(
      client,
      bearer_request(core::http::Method::get, api + "/v2/user/info/?fields=open_id,display_name",
                     tokens.access, false),
      kApiTimeout, no_cancel());
  if (!reply) {
    return std::unexpected(std::move(reply.error()));
  }
  auto user = check_tiktok_reply(*reply);
  if (!user) {
    return std::unexpected(std::move(user.error()));
  }
  LookedUp found{
      .account_id = json_text_at(*user, "/data/user/open_id").value_or(std::string()),
      .name = json_text_at(*user, "/data/user/display_name").value_or("TikTok"),
      .handle = std::nullopt,
  };
  // The user name only completes the record: any failure here leaves it out.
  auto creator = send_social_request(
      client,
      bearer_request(core::http::Method::post, api + "/v2/post/publish/creator_info/query/",
                     tokens.access, true),
      kApiTimeout, no_cancel());
  if (creator) {
    if (auto info = check_tiktok_reply(*creator)) {
      found.handle = json_text_at(*info, "/data/creator_username");
    }
  }
  return found;
}

}  // namespace

// The S256 challenge is base64url over the raw digest, so the 64 hex digits are first turned back
// into 32 bytes, two digits each: "ba" becomes the byte 186. The unpadded result has 43
// characters.
std::string google_code_challenge(std::string_view verifier) {
  const std::string hex = sha256_hex_of(verifier);
  std::string digest;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
    digest.push_back(static_cast<char>(
        core::parse_whole_integer<unsigned>(std::string_view(hex).substr(i, 2), 16).value_or(0)));
  }
  return core::base64url_encode_unpadded(digest);
}

// TikTok's challenge is the hex text of the digest itself, 64 characters, so the two challenge
// functions are not interchangeable.
std::string tiktok_code_challenge(std::string_view verifier) {
  return sha256_hex_of(verifier);
}

// A missing client id or key is reported here, before the browser opens. The challenges go in
// without percent-encoding because base64url and hex use no character that needs it.
SocialResult<std::string> consent_address(const SocialClient& client, SocialPlatform platform,
                                          std::string_view redirect_uri, std::string_view verifier,
                                          std::string_view state) {
  const auto& config = client.config();
  if (platform == SocialPlatform::youtube) {
    if (!config.google_client_id) {
      return std::unexpected(not_configured_error(platform));
    }
    // `access_type=offline` asks Google for a refresh token, and `prompt=consent` makes it issue
    // one again to a user who has agreed before.
    return fmt::format(
        "{}?client_id={}&redirect_uri={}&response_type=code&scope={}&code_challenge={}"
        "&code_challenge_method=S256&state={}&access_type=offline&prompt=consent",
        client.endpoints().google_authorize, percent_encode(*config.google_client_id),
        percent_encode(redirect_uri), percent_encode(google_scopes()),
        google_code_challenge(verifier), percent_encode(state));
  }
  if (!config.tiktok_client_key) {
    return std::unexpected(not_configured_error(platform));
  }
  return fmt::format(
      "{}/v2/auth/authorize/?client_key={}&scope={}&response_type=code&redirect_uri={}&state={}"
      "&code_challenge={}&code_challenge_method=S256",
      client.endpoints().tiktok_web_base, percent_encode(*config.tiktok_client_key),
      percent_encode(kTikTokScopes), percent_encode(redirect_uri), percent_encode(state),
      tiktok_code_challenge(verifier));
}

SocialResult<SocialAccount> social_connect(const SocialClient& client, SocialPlatform platform) {
  // The verifier itself stays out of the consent address, which carries only its hash; the
  // exchange later sends the verifier so that the two can be matched.
  const std::string verifier = oauth_random_token(32);
  const std::string state = oauth_random_token(24);
  // The listener must be open before the address is built, because its redirect address is part of
  // it.
  auto listener = OAuthLoopback::open(state);
  if (!listener) {
    return std::unexpected(std::move(listener.error()));
  }
  const std::string redirect_uri = (*listener)->redirect_uri();
  auto address = consent_address(client, platform, redirect_uri, verifier, state);
  if (!address) {
    return std::unexpected(std::move(address.error()));
  }
  // The slash that ends each prefix matters: without it, a host that merely begins with the same
  // text would match. A refused address and a browser that will not open give the same error.
  const bool allowed =
      address->starts_with(origin_with_slash(client.endpoints().google_authorize)) ||
      address->starts_with(client.endpoints().tiktok_web_base + "/");
  if (!allowed || !client.open_in_browser(*address)) {
    return std::unexpected(browser_error());
  }
  auto code = (*listener)->wait(client.timings().oauth_wait);
  // The listener is dropped as soon as the wait ends, with or without a code, and not held through
  // the requests that follow.
  listener->reset();
  if (!code) {
    return std::unexpected(std::move(code.error()));
  }

  // `redirect_uri` must be the very text used in the consent address, since OAuth servers compare
  // the two.
  auto tokens = platform == SocialPlatform::youtube
                    ? google_token_exchange(client,
                                            {{"code", *code},
                                             {"code_verifier", verifier},
                                             {"grant_type", "authorization_code"},
                                             {"redirect_uri", redirect_uri}},
                                            no_cancel())
                    : tiktok_token_exchange(client,
                                            {{"code", *code},
                                             {"grant_type", "authorization_code"},
                                             {"redirect_uri", redirect_uri},
                                             {"code_verifier", verifier}},
                                            no_cancel());
  if (!tokens) {
    return std::unexpected(std::move(tokens.error()));
  }
  // A user can agree to fewer scopes than were asked for, so the granted list is checked before
  // anything is saved. Google separates scopes by white space and TikTok by commas. Only the
  // publishing scope is required here; a missing analytics scope just leaves `analytics` false.
  if (platform == SocialPlatform::youtube) {
    if (!google_scope_granted(tokens->scope, kYouTubeUploadScope)) {
      return std::unexpected(youtube_connect_scope_error());
    }
  } else if (const auto pieces = scope_pieces(tokens->scope, ',');
             std::ranges::find(pieces, "video.publish") == pieces.end()) {
    return std::unexpected(tiktok_connect_scope_error());
  }

  auto found = platform == SocialPlatform::youtube ? look_up_youtube(client, *tokens)
                                                   : look_up_tiktok(client, *tokens);
  if (!found) {
    return std::unexpected(std::move(found.error()));
  }
  // Done before saving so that the stored set carries the account too. An account named by the
  // exchange is kept, whereas the returned record prefers the looked-up id.
  if (tokens->account.empty()) {
    tokens->account = found->account_id;
  }
  // The one id goes to both the saved tokens and the returned account, which is what links them.
  const std::string id = new_social_id(platform);
  if (auto saved = save_token_set(client, id, *tokens); !saved) {
    return std::unexpected(std::move(saved.error()));
  }
  return SocialAccount{
      .id = id,
      .platform = platform,
      .account_id = found->account_id.empty() ? tokens->account : found->account_id,
      .name = std::move(found->name),
      .handle = std::move(found->handle),
      .analytics = platform == SocialPlatform::youtube &&
                   google_scope_granted(tokens->scope, kYouTubeAnalyticsScope),
      .connected_at = core::unix_millis_now(),
  };
}

// Reaches only the wait for the redirect: the requests after it run with `no_cancel()` and carry
// on to their own end.
void social_connect_cancel() {
  cancel_oauth_waits();
}

}  // namespace zorvik::social
