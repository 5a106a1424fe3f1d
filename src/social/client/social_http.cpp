/*
 * Sends the social requests and turns what comes back into either data or a `SocialError`. A reply
 * passes through `parse_json_body`, then a classifier that reads the platform's own error name
 * with `json_at` and falls back to the HTTP status when the name is unknown. The JSON readers
 * report a missing or mistyped value as absent instead of throwing, so the classifiers can be
 * given a body of any shape.
 */
#include "social/client/social_http.hpp"

#include "core/json.hpp"
#include "core/number_text.hpp"

#include <fmt/format.h>

#include <array>

namespace zorvik::social {
namespace {

// The string at `pointer`, or the empty text.
std::string text_or_empty(const nlohmann::json& value, std::string_view pointer) {
  return json_text_at(value, pointer).value_or(std::string());
}

}  // namespace

SocialResult<SocialResponse> send_social_request(const SocialClient& client,
                                                 core::http::ServiceRequest request,
                                                 std::chrono::milliseconds timeout,
                                                 const core::CancelFlag& cancel) {
  // Replaces whatever limit the request already carried, so the `timeout` argument is the one that
  // counts.
  request.timeout = timeout;
  core::http::ReplyLimits limits;
  // The platforms' error bodies are small JSON documents: keep them whole for the classifiers.
  limits.error_body_bytes = std::nullopt;
  auto reply = core::http::service_send(client.http(), std::move(request), cancel, limits);
  if (!reply) {
    return std::unexpected(transport_error(reply.error()));
  }
  return std::move(*reply);
}

SocialError transport_error(const core::http::ServiceError& error) {
  // `error.transport` is consulted only for the transport kind; each other kind falls through to
  // the network error.
  if (error.kind == core::http::ServiceError::Kind::transport) {
    if (error.transport.kind == core::http::TransportError::Kind::timeout) {
      return request_timeout_error();
    }
    if (error.transport.kind == core::http::TransportError::Kind::cancelled) {
      return request_cancelled_error();
    }
  }
  return network_error();
}

nlohmann::json parse_json_body(std::string_view body) {
  auto parsed = core::parse_json(body);
  // JSON null is neither object nor array, so every later lookup in it finds nothing and the
  // classifiers go by the status alone.
  return parsed ? std::move(*parsed) : nlohmann::json(nullptr);
}

SocialResult<nlohmann::json> check_tiktok_reply(const SocialResponse& response) {
  nlohmann::json body = parse_json_body(response.body);
  const int status = response.head.status;
  const nlohmann::json* code_value = json_at(body, "/error/code");
  const bool code_is_text = code_value != nullptr && code_value->is_string();
  const std::string code = code_is_text ? code_value->get<std::string>() : std::string();
  // Both the status and the code must agree: a 200 whose code is "rate_limit_exceeded" is still an
  // error. A 2xx reply without a code text passes, and its body may then be JSON null.
  if (status >= 200 && status <= 299 && (!code_is_text || code == "ok")) {
    return body;
  }
  // The codes are tested before the status because they say more: a 401 with
  // "scope_not_authorized" becomes the scope error, while a 401 with an unknown code reaches the
  // reconnect error below.
  if (code == "rate_limit_exceeded") {
    return std::unexpected(rate_error());
  }
  if (code == "access_token_invalid") {
    return std::unexpected(reconnect_error(SocialPlatform::tiktok));
  }
  if (code == "scope_not_authorized") {
    return std::unexpected(tiktok_post_scope_error());
  }
  if (code == "reached_active_user_cap") {
    return std::unexpected(app_cap_error());
  }
  if (code == "spam_risk_too_many_posts") {
    return std::unexpected(tiktok_daily_cap_error());
  }
  if (code == "privacy_level_option_mismatch") {
    return std::unexpected(tiktok_privacy_mismatch_error());
  }
  if (code == "spam_risk_user_banned_from_posting") {
    return std::unexpected(banned_error());
  }
  if (code == "unaudited_client_can_only_post_to_private_accounts") {
    return std::unexpected(private_only_error());
  }
  if (code == "invalid_param") {
    const auto message = json_text_at(body, "/error/message");
    return std::unexpected(tiktok_invalid_param_error(message ? *message : "-"));
  }
  if (status == 401) {
    return std::unexpected(reconnect_error(SocialPlatform::tiktok));
  }
  if (status == 429) {
    return std::unexpected(rate_error());
  }
  if (status >= 500) {
    return std::unexpected(tiktok_server_error());
  }
  return std::unexpected(tiktok_http_error(status, code));
}

// Reads two body shapes: the APIs' {"error":{"errors":[{"reason":"quotaExceeded"}]}} and the token
// endpoint's {"error":"invalid_grant"}. As with TikTok, a known reason outranks the status.
SocialError google_error(int status, const nlohmann::json& body) {
  std::string reason = text_or_empty(body, "/error/errors/0/reason");
  const nlohmann::json* listed = json_at(body, "/error/errors/0/reason");
  // `text_or_empty` cannot tell a missing reason from an empty one, so the value itself is checked
  // before trying the second shape. If "/error" is an object, the reason ends up empty and the
  // status decides.
  if ((listed == nullptr || !listed->is_string()) && body.is_object()) {
    reason = text_or_empty(body, "/error");
  }
  if (reason == "authError" || reason == "invalid_grant" || reason == "unauthorized_client") {
    return reconnect_error(SocialPlatform::youtube);
  }
  if (reason == "forbidden" || reason == "insufficientPermissions") {
    return youtube_upload_scope_error();
  }
  if (reason == "quotaExceeded" || reason == "rateLimitExceeded" ||
      reason == "dailyLimitExceeded") {
    return youtube_quota_error();
  }
  if (reason == "uploadLimitExceeded") {
    return youtube_daily_cap_error();
  }
  if (reason == "channelNotFound" || reason == "youtubeSignupRequired") {
    return no_channel_error();
  }
  if (reason == "invalidTitle") {
    return youtube_invalid_title_error();
  }
  if (reason == "invalidTags") {
    return youtube_invalid_tags_error();
  }
  if (reason == "invalidDescription") {
    return youtube_invalid_description_error();
  }
  if (status == 401) {
    return reconnect_error(SocialPlatform::youtube);
  }
  if (status == 429) {
    return rate_error();
  }
  if (status >= 500) {
    return youtube_server_error();
  }
  return youtube_http_error(status, reason);
}

// The pairs {"code","a/b"} and {"n","1"} give "code=a%2Fb&n=1". The order of the pairs is kept,
// and an empty list gives an empty text.
std::string form_body(const FormPairs& pairs) {
  std::string out;
  for (const auto& [key, value] : pairs) {
    if (!out.empty()) {
      out.push_back('&');
    }
    out.append(key).append("=").append(percent_encode(value));
  }
  return out;
}

// The result points into `value`, which must outlive it and stay unchanged. For "/items/0" in
// {"items":[]}, the first step finds the array, the second has index 0 against size 0, and the
// answer is null.
const nlohmann::json* json_at(const nlohmann::json& value, std::string_view pointer) {
  const nlohmann::json* at = &value;
  for (const std::string& token : core::json_pointer_tokens(pointer)) {
    if (at->is_object()) {
      const auto found = at->find(token);
      if (found == at->end()) {
        return nullptr;
      }
      at = &*found;
    } else if (at->is_array()) {
      const auto index = core::parse_whole_integer<std::size_t>(token);
      if (!index || *index >= at->size()) {
        return nullptr;
      }
      at = &(*at)[*index];
    } else {
      // A text, number, boolean or null has no children, so a path that goes on past one leads
      // nowhere.
      return nullptr;
    }
  }
  return at;
}

// Nothing is converted: a number at the pointer counts as absent, just like a missing value.
std::optional<std::string> json_text_at(const nlohmann::json& value, std::string_view pointer) {
  const nlohmann::json* at = json_at(value, pointer);
  if (at == nullptr || !at->is_string()) {
    return std::nullopt;
  }
  return at->get<std::string>();
}

core::http::ServiceRequest social_request(core::http::Method method, std::string url,
                                          core::http::Headers headers,
                                          std::optional<std::string> body) {
  core::http::ServiceRequest request;
  request.method = method;
  request.url = std::move(url);
  request.headers = std::move(headers);
  // An absent body leaves `upload` unset, whereas a present but empty one still sets it.
  if (body) {
    request.upload = core::http::RawBody{std::move(*body), std::string()};
  }
  return request;
}

core::http::Header bearer_header(std::string_view access_token) {
  return {"authorization", fmt::format("Bearer {}", access_token)};
}

}  // namespace zorvik::social
