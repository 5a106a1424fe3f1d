// The Rorov service exchange: account-API requests with the identity headers, sent through core's
// service wrapper on the client profile that follows no redirect, with the whole reply collected
// (at most 64 MiB), and the readers of reply headers. The exchange never judges a status.
#pragma once

#include "aicore/ai_error.hpp"
#include "core/cancel.hpp"
#include "core/http.hpp"
#include "core/http_service.hpp"
#include "core/reply_readers.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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
// longer than `max_body` fails with `decode` as soon as it passes the limit. A set `cancel` ends
// the exchange at once with `cancelled`.
aicore::AiKindResult<RorovReply> rorov_send(const core::http::ServiceRequest& request,
                                            std::size_t max_body = kMaxReplyBytes,
                                            const core::CancelFlag& cancel = {});

// The same with `body_text` sent as the body (records whose members go out in a fixed order).
aicore::AiKindResult<RorovReply> rorov_send_text(const core::http::ServiceRequest& request,
                                                 std::string body_text,
                                                 std::size_t max_body = kMaxReplyBytes,
                                                 const core::CancelFlag& cancel = {});

// The first header of that name (compared in ASCII lower case).
std::optional<std::string> find_header(const core::http::Headers& headers, std::string_view name);
// Digits with blanks around and one optional "+", fitting 64 bits.
std::optional<std::uint64_t> header_u64(const core::http::Headers& headers, std::string_view name);

// The lenient readers of the members of the service's replies are core's (core/reply_readers.hpp):
// the account, device, ticket and relay replies read through them by these names.
using core::reply::json_number_list;
using core::reply::json_text_list;
using core::reply::parse_body;
using core::reply::read_count;
using core::reply::read_flag;
using core::reply::read_given_count;
using core::reply::read_record_or_empty;
using core::reply::read_reply;
using core::reply::read_some_bool;
using core::reply::read_some_record;
using core::reply::read_some_text;
using core::reply::read_some_unsigned;
using core::reply::read_text_or_empty;

bool is_success(std::uint16_t status);

}  // namespace zorvik::rorov
