// The Rorov service exchange: account-API requests with the identity headers, sent through core's
// service wrapper on the client profile that follows no redirect, with the whole reply collected
// (at most 64 MiB), and the readers of reply headers and of the members of JSON replies. The
// exchange never judges a status.
#pragma once

#include "aicore/ai_error.hpp"
#include "core/cancel.hpp"
#include "core/http.hpp"
#include "core/http_service.hpp"
#include "core/record.hpp"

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

// The readers of the members of the service's replies, for the records' tables. None refuses:
// a member of another kind than expected reads as absent, so one odd member never costs the
// rest of a reply.
// A count: integers as they are (negative 0), fractions truncated (negative 0, beyond 64 bits the
// largest value), anything else 0.
core::record::Read<std::uint64_t> read_count(const nlohmann::json& value);
// The same, given: a member that is there at all (null too) is a count.
core::record::Read<std::optional<std::uint64_t>> read_given_count(const nlohmann::json& value);
// A string of at least one character, else none.
core::record::Read<std::optional<std::string>> read_some_text(const nlohmann::json& value);
// A string, else the empty text.
core::record::Read<std::string> read_text_or_empty(const nlohmann::json& value);
// A JSON integer of 0 or more, else none.
core::record::Read<std::optional<std::uint64_t>> read_some_unsigned(const nlohmann::json& value);
// A boolean, else none.
core::record::Read<std::optional<bool>> read_some_bool(const nlohmann::json& value);
// True for JSON `true` only.
core::record::Read<bool> read_flag(const nlohmann::json& value);
// The list members of relayed replies (speech timing: the characters and their times). Of an
// array, its string elements in order, the others skipped; anything else is none.
core::record::Read<std::optional<std::vector<std::string>>> json_text_list(
    const nlohmann::json& value);
// Of an array of numbers only (integers of either sign included), each as a double in order;
// an array holding anything else, or no array, is none.
core::record::Read<std::optional<std::vector<double>>> json_number_list(
    const nlohmann::json& value);

// A member object as its record (whose members all read as above), else none.
template <core::record::Record R>
core::record::Read<std::optional<R>> read_some_record(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  auto read = core::record::read<R>(value);
  return read ? std::optional<R>(std::move(*read)) : std::nullopt;
}

// The same with the empty record for anything but an object.
template <core::record::Record R>
core::record::Read<R> read_record_or_empty(const nlohmann::json& value) {
  auto some = read_some_record<R>(value);
  return some && *some ? std::move(**some) : R{};
}

// The body parsed by the one JSON reader, or nothing.
std::optional<nlohmann::json> parse_body(std::string_view body);

// The body as the record `R`, or none when it is not JSON or not an object.
template <core::record::Record R>
std::optional<R> read_reply(std::string_view body) {
  const auto parsed = parse_body(body);
  if (!parsed) {
    return std::nullopt;
  }
  auto read = core::record::read<R>(*parsed);
  return read ? std::optional<R>(std::move(*read)) : std::nullopt;
}

bool is_success(std::uint16_t status);

}  // namespace zorvik::rorov
