// The Rorov service exchange: account-API requests with the identity headers, sent through core's
// service wrapper on the client profile that follows no redirect, with the whole reply collected
// (at most 64 MiB), and the readers of reply headers and JSON members. The exchange never judges
// a status.
#pragma once

#include "ai/ai_error.hpp"
#include "core/http.hpp"
#include "core/http_service.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::rorov {

struct RorovSession;

inline constexpr std::string_view kServiceName = "Rorov AI";
inline constexpr std::chrono::seconds kAccountApiTimeout{20};
inline constexpr std::size_t kMaxReplyBytes = 67'108'864;

struct RorovReply {
  std::uint16_t status = 0;
  core::http::Headers headers;  // lower-case names; values of tab and visible ASCII only
  std::string body;
};

// GET without a body, POST with one; 20 seconds; the identity headers, then x-rorov-device-id
// (the machine id, else the device token's id) and x-rorov-device-name.
core::http::ServiceRequest rorov_request(const RorovSession& session, std::string url,
                                         std::optional<nlohmann::json> body,
                                         const std::optional<std::string>& device_token,
                                         const std::optional<std::string>& account_token,
                                         bool include_machine);

// Sends on the no-redirect client profile and collects the whole reply. Redirects are not followed:
// a redirect is answered as its own status, so no token or header ever reaches another host. A body
// longer than `max_body` fails with `decode` as soon as it passes the limit.
ai::AiKindResult<RorovReply> rorov_send(const core::http::ServiceRequest& request,
                                        std::size_t max_body = kMaxReplyBytes);

// The same with `body_text` sent as the body (records whose members go out in a fixed order).
ai::AiKindResult<RorovReply> rorov_send_text(const core::http::ServiceRequest& request,
                                             std::string body_text,
                                             std::size_t max_body = kMaxReplyBytes);

// The first header of that name (compared in ASCII lower case).
std::optional<std::string> find_header(const core::http::Headers& headers, std::string_view name);
// Digits with blanks around and one optional "+", fitting 64 bits.
std::optional<std::uint64_t> header_u64(const core::http::Headers& headers, std::string_view name);

// The value at a JSON pointer, or null when the path does not lead anywhere.
const nlohmann::json* json_at(const nlohmann::json& value, std::string_view pointer);
// A string of at least one character at `pointer`.
std::optional<std::string> json_text_at(const nlohmann::json& value, std::string_view pointer);
// A count: integers as they are (negative 0), fractions truncated (negative 0, beyond 64 bits the
// largest value), anything else 0.
std::uint64_t json_count_at(const nlohmann::json& value, std::string_view pointer);
// A JSON integer of 0 or more.
std::optional<std::uint64_t> json_unsigned(const nlohmann::json* value);

// The body parsed by the one JSON reader, or nothing.
std::optional<nlohmann::json> parse_body(std::string_view body);

bool is_success(std::uint16_t status);

}  // namespace zorvik::rorov
