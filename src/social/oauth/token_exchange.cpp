#include "social/oauth/token_exchange.hpp"

#include "core/clock.hpp"
#include "core/json.hpp"

#include <fmt/format.h>

namespace zorvik::social {
namespace {

// `now` plus the member when it is a whole number that is not negative.
std::optional<std::uint64_t> lifetime_end(const nlohmann::json& body, std::string_view member,
                                          std::uint64_t now) {
  const auto found = body.find(member);
  if (found == body.end()) {
    return std::nullopt;
  }
  const auto seconds = core::json_non_negative(*found);
  if (!seconds) {
    return std::nullopt;
  }
  return now + *seconds;
}

std::optional<std::string> string_member(const nlohmann::json& body, std::string_view member) {
  const auto found = body.find(member);
  if (found == body.end() || !found->is_string()) {
    return std::nullopt;
  }
  return found->get<std::string>();
}

// The token set of a reply whose "access_token" is a string (checked by the caller).
TokenSet token_set_of(SocialPlatform platform, const nlohmann::json& body,
                      std::string_view refresh_lifetime_member) {
  const std::uint64_t now = core::now_unix_secs();
  TokenSet tokens;
  tokens.platform = platform;
  tokens.access = body["access_token"].get<std::string>();
  tokens.refresh = string_member(body, "refresh_token");
  tokens.expires_at = lifetime_end(body, "expires_in", now).value_or(0);
  tokens.refresh_expires_at = lifetime_end(body, refresh_lifetime_member, now);
  tokens.scope = string_member(body, "scope").value_or(std::string());
  return tokens;
}

bool holds_access_token(const nlohmann::json& body) {
  return body.is_object() && body.contains("access_token") && body["access_token"].is_string();
}

}  // namespace

std::string broker_url(const SocialClient& client, std::string_view path) {
  std::string_view base = client.config().broker_base;
  while (base.ends_with('/')) {
    base.remove_suffix(1);
  }
  return fmt::format("{}{}", base, path);
}

SocialResult<TokenSet> google_token_exchange(const SocialClient& client, FormPairs pairs,
                                             const core::CancelFlag& cancel) {
  const auto& config = client.config();
  if (!config.google_client_id) {
    return std::unexpected(not_configured_error(SocialPlatform::youtube));
  }
  pairs.emplace_back("client_id", *config.google_client_id);
  if (config.google_client_secret) {
    pairs.emplace_back("client_secret", *config.google_client_secret);
  }
  auto reply = send_social_request(
      client,
      social_request(core::http::Method::post, client.endpoints().google_token,
                     {{"content-type", "application/x-www-form-urlencoded"}}, form_body(pairs)),
      kApiTimeout, cancel);
  if (!reply) {
    return std::unexpected(std::move(reply.error()));
  }
  const nlohmann::json body = parse_json_body(reply->body);
  const int status = reply->head.status;
  if (status < 200 || status > 299) {
    return std::unexpected(google_error(status, body));
  }
  if (!holds_access_token(body)) {
    return std::unexpected(google_no_token_error());
  }
  return token_set_of(SocialPlatform::youtube, body, "refresh_token_expires_in");
}

SocialResult<TokenSet> tiktok_token_exchange(const SocialClient& client, FormPairs pairs,
                                             const core::CancelFlag& cancel) {
  const auto& key = client.config().tiktok_client_key;
  if (!key) {
    return std::unexpected(not_configured_error(SocialPlatform::tiktok));
  }
  nlohmann::ordered_json request_body = nlohmann::ordered_json::object();
  for (auto& [name, value] : pairs) {
    request_body[name] = std::move(value);
  }
  request_body["client_key"] = *key;
  auto reply = send_social_request(
      client,
      social_request(core::http::Method::post, broker_url(client, "/tiktok/token"),
                     {{"content-type", "application/json"},
                      {"x-rorov-app", ZORVIK_VERSION},
                      {"x-rorov-product", "pellacor"}},
                     request_body.dump()),
      kApiTimeout, cancel);
  if (!reply) {
    return std::unexpected(std::move(reply.error()));
  }
  const int status = reply->head.status;
  if (status == 404) {
    return std::unexpected(broker_not_ready_error());
  }
  if (status >= 500) {
    return std::unexpected(tiktok_token_server_error());
  }
  const nlohmann::json body = parse_json_body(reply->body);
  if (auto error = body.is_object() ? string_member(body, "error") : std::nullopt) {
    if (*error == "invalid_grant" || *error == "invalid_request" || *error == "access_denied") {
      return std::unexpected(reconnect_error(SocialPlatform::tiktok));
    }
    return std::unexpected(tiktok_token_refused_error(*error));
  }
  if (!holds_access_token(body)) {
    return std::unexpected(tiktok_no_token_error());
  }
  TokenSet tokens = token_set_of(SocialPlatform::tiktok, body, "refresh_expires_in");
  tokens.account = string_member(body, "open_id").value_or(std::string());
  return tokens;
}

}  // namespace zorvik::social
