// The outside HTTP exchanges of the AI layer and the voice features, over core's providers'
// client. A caller describes a call as a `ProviderRequest` and either sends it and reads the
// whole reply (`ai_http_send`) or opens it and reads the body as it arrives (`ai_http_open`, for
// server-sent-event streams). Both turn every transport failure into an `AiErrorKind`; neither
// judges the status: the caller maps a status outside 200..299 itself.
//
// Every call blocks; run it on a blocking-pool thread. A cancel flag given to a call ends its
// waits at once with `cancelled` and closes the request.
#pragma once

#include "ai/ai_error.hpp"
#include "core/cancel.hpp"
#include "core/http.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::ai {

inline constexpr std::chrono::milliseconds kDefaultProviderTimeout = std::chrono::seconds(60);

// One outside call in core's terms, with the body kept as a JSON value until it is sent, so that
// a stream variant can still add to it.
struct ProviderRequest {
  core::http::Method method = core::http::Method::post;
  std::string url;                // the full address, query included
  core::http::Headers headers{};  // sent in this order
  // Limit of the whole exchange, reading of the body included; replaces the client's own.
  std::chrono::milliseconds timeout = kDefaultProviderTimeout;
  std::optional<nlohmann::json> body{};  // sent as compact JSON text when present
};

// POST `url` with the one header content-type "application/json", 60 seconds and `body`.
ProviderRequest json_request_parts(std::string url, nlohmann::json body);

// Error bodies are kept to this many bytes (cut back to a character boundary).
inline constexpr std::size_t kErrorBodyLimit = 16384;
// A successful reply body longer than this fails with `decode` instead of filling memory.
inline constexpr std::size_t kMaxReplyBodyBytes = 32 * 1024 * 1024;

struct HttpReply {
  std::uint16_t status = 0;
  std::string body;  // UTF-8 (invalid sequences replaced); error bodies cut to kErrorBodyLimit
  std::optional<std::string> rate_limit_remaining{};  // `x-ratelimit-remaining`, when plain text
};

// The body of an opened reply, read piece by piece. Dropping it closes the request.
class ReplyBody {
 public:
  struct Pipe;
  ReplyBody(std::shared_ptr<Pipe> pipe, core::CancelFlag cancel);
  ~ReplyBody();
  ReplyBody(const ReplyBody&) = delete;
  ReplyBody& operator=(const ReplyBody&) = delete;

  // The next bytes of the body, or nothing at its end. The cancel flag of the exchange is looked
  // at first, so a set flag ends the read at once with `cancelled`; a transport failure gives its
  // kind (a time-out `timeout`, a broken-off body `decode`).
  AiKindResult<std::optional<std::string>> next_chunk();

  // The same without watching the cancel flag (for short error bodies).
  AiKindResult<std::optional<std::string>> next_chunk_uncancellable();

 private:
  AiKindResult<std::optional<std::string>> next(bool watch_cancel);

  std::shared_ptr<Pipe> pipe_;
  core::CancelFlag cancel_;
  core::CancelSubscription wake_;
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

// The rest of an opened reply's body as text for an error report: invalid UTF-8 replaced, cut to
// kErrorBodyLimit bytes at a character boundary; a body that cannot be read gives the empty text.
// Does not watch the cancel flag.
std::string ai_http_read_body(ReplyBody& body);

// (name in ASCII lower case, value), or nothing when the value holds a byte other than a tab or
// visible ASCII (space to tilde).
std::optional<core::http::Header> header_pair(std::string_view name, std::string_view value);

// `text` (valid UTF-8) cut to at most `limit` bytes, the cut moved back to a character boundary.
std::string cut_at_char_boundary(std::string text, std::size_t limit);

}  // namespace zorvik::ai
