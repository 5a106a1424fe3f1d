// The send helper of every social request and the readers and classifiers of the platforms'
// replies. A completed exchange is returned whatever its status; the callers judge it, with
// `check_tiktok_reply` for TikTok's Open API and `google_error` for Google's APIs.
#pragma once

#include "core/cancel.hpp"
#include "core/http.hpp"
#include "core/http_service.hpp"
#include "core/percent_encoding.hpp"
#include "social/client/social_client.hpp"
#include "social/social_error.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::social {

// Status, headers and the whole body of a completed exchange.
using SocialResponse = core::http::Response;

// The limits every token, revoke, account, statistics, status and creator request and every
// upload session request gets, and each chunk transfer.
inline constexpr std::chrono::milliseconds kApiTimeout = std::chrono::seconds(30);
inline constexpr std::chrono::milliseconds kChunkTimeout = std::chrono::seconds(120);

// Sends `request` on the client's HTTP client with `timeout` as the limit of the whole exchange
// and reads the whole body. Only a failure to send or read is an error (`transport_error`).
// Setting `cancel` ends the exchange at once, whether it is sending or waiting, and nothing more
// goes out. Every caller names its cancel: a posting job's own, or `no_cancel()` for a request
// no job can stop (a command that answers with its result, sign-in).
SocialResult<SocialResponse> send_social_request(const SocialClient& client,
                                                 core::http::ServiceRequest request,
                                                 std::chrono::milliseconds timeout,
                                                 const core::CancelFlag& cancel);

// The cancel of a request outside any posting job: never set.
inline core::CancelFlag no_cancel() {
  return {};
}

// `social_timeout` for a time-out, `social_cancelled` (`request_cancelled_error`) for an exchange
// its cancel ended, `social_network` for every other failure; only the cancel does not retry.
SocialError transport_error(const core::http::ServiceError& error);

// The body as JSON; JSON null for an empty body or one that is not JSON.
nlohmann::json parse_json_body(std::string_view body);

// The parsed body of a successful TikTok Open API reply, or the error it stands for.
SocialResult<nlohmann::json> check_tiktok_reply(const SocialResponse& response);

// The error an unsuccessful Google or YouTube reply stands for; `body` is `parse_json_body`'s.
SocialError google_error(int status, const nlohmann::json& body);

// RFC 3986's percent-encoding: core's encoder.
using core::percent_encode;

// "key=value&…" with each value percent-encoded (keys are plain ASCII and written as they are).
using FormPairs = std::vector<std::pair<std::string, std::string>>;
std::string form_body(const FormPairs& pairs);

// The value at a JSON pointer ("/data/user/open_id", "/items/0"), or null when the path does not
// lead to one; an array step must be a decimal index.
const nlohmann::json* json_at(const nlohmann::json& value, std::string_view pointer);
// The text at a JSON pointer, when there is a string there.
std::optional<std::string> json_text_at(const nlohmann::json& value, std::string_view pointer);

// A request of the social client: method, address and headers in the order they go out, and a
// body sent as it is (`content_type` travels in `headers`).
core::http::ServiceRequest social_request(core::http::Method method, std::string url,
                                          core::http::Headers headers,
                                          std::optional<std::string> body = std::nullopt);

// "Bearer <token>".
core::http::Header bearer_header(std::string_view access_token);

inline constexpr std::string_view kJsonUtf8 = "application/json; charset=UTF-8";

}  // namespace zorvik::social
