// The outside HTTP exchanges of the AI layer and the voice features: core's service wrapper
// (core/http_service.hpp) on the providers' client, with every failure turned into an
// `AiErrorKind`. A caller either sends a request and reads the whole reply (`ai_http_send`) or
// opens it and reads the body as it arrives (`ai_http_open`, for server-sent-event streams).
// Neither judges the status: the caller maps a status outside 200..299 itself.
//
// Every call blocks; run it on a blocking-pool thread. A cancel flag given to a call ends its
// waits at once with `cancelled` and closes the request.
#pragma once

#include "aicore/ai_error.hpp"
#include "core/cancel.hpp"
#include "core/http.hpp"
#include "core/http_service.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zorvik::aicore {

// The layer's name for one outside call.
using ProviderRequest = core::http::ServiceRequest;

struct HttpReply {
  std::uint16_t status = 0;
  // UTF-8 (invalid sequences replaced); error bodies cut to core::http::kErrorBodyLimit bytes.
  std::string body;
  std::optional<std::string> rate_limit_remaining{};  // `x-ratelimit-remaining`, when plain text
};

// The body of an opened reply, read piece by piece with the layer's failure kinds. Dropping it
// closes the request.
class ReplyBody {
 public:
  explicit ReplyBody(std::unique_ptr<core::http::ServiceBody> body);
  ~ReplyBody();
  ReplyBody(const ReplyBody&) = delete;
  ReplyBody& operator=(const ReplyBody&) = delete;

  // The next bytes of the body, or nothing at its end. The cancel flag of the exchange is looked
  // at first, so a set flag ends the read at once with `cancelled`; a transport failure gives its
  // kind (a time-out `timeout`, a broken-off body `decode`).
  AiKindResult<std::optional<std::string>> next_chunk();

  // The same without watching the cancel flag (for short error bodies).
  AiKindResult<std::optional<std::string>> next_chunk_uncancellable();

  core::http::ServiceBody& service_body() { return *body_; }

 private:
  std::unique_ptr<core::http::ServiceBody> body_;
};

struct OpenReply {
  std::uint16_t status = 0;
  core::http::Headers headers;      // `header_pair` of each reply header, in the reply's order
  std::unique_ptr<ReplyBody> body;  // nothing of it read yet
};

// Sends and reads the whole reply. Never judges the status.
AiKindResult<HttpReply> ai_http_send(ProviderRequest request, core::CancelFlag cancel = {});

// Sends and answers once the reply's status and headers have arrived, with the body still open.
AiKindResult<OpenReply> ai_http_open(ProviderRequest request, core::CancelFlag cancel = {});

// The rest of an opened reply's body as text for an error report (core::http::read_error_body).
std::string ai_http_read_body(ReplyBody& body);

// A number in a reply header: decimal digits with white space around and one optional leading
// "+", fitting 64 bits.
std::optional<std::uint64_t> parse_header_u64(const std::optional<std::string>& value);

}  // namespace zorvik::aicore
