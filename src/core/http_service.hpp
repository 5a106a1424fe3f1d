// The one way to call an outside service's API. A caller describes the call as a
// `ServiceRequest` (its JSON body kept as a value until it is sent, so that a stream variant can
// still add to it) and either sends it and reads the whole reply (`service_send`) or opens it and
// reads the body as it arrives (`service_open`, for server-sent-event streams), on a client of a
// profile from core/http.hpp. Neither judges the status: each caller maps a status outside
// 200..299, and a `ServiceError`, to its own error table.
//
// Every call blocks; run it on a blocking-pool thread. A cancel flag given to a call ends its
// waits at once with a `cancelled` transport error and closes the request.
#pragma once

#include "core/cancel.hpp"
#include "core/http.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::core::http {

inline constexpr std::chrono::milliseconds kDefaultServiceTimeout = std::chrono::seconds(60);

struct ServiceRequest {
  Method method = Method::post;
  std::string url{};  // the full address, query included
  Headers headers{};  // sent in this order
  // Limit of the whole exchange, reading of the body included; replaces the client's own.
  std::chrono::milliseconds timeout = kDefaultServiceTimeout;
  std::optional<nlohmann::json> body{};  // sent as compact JSON text when present
  // A body sent as it is in place of `body` (a multipart upload, a record written in a fixed
  // member order); its content type travels in `headers` unless the body kind sets one.
  Body upload{};
};

// POST `url` with the one header content-type "application/json", 60 seconds and `body`.
ServiceRequest json_request(std::string url, nlohmann::json body);

// Error bodies are kept to this many bytes (cut back to a character boundary).
inline constexpr std::size_t kErrorBodyLimit = 16384;
// A successful reply body longer than this fails with `too_large` instead of filling memory.
inline constexpr std::size_t kMaxServiceReplyBytes = 32 * 1024 * 1024;

// How much of a reply `service_send` keeps, and in what form.
struct ReplyLimits {
  // A kept body that passes this fails the call with `too_large` as soon as it does.
  std::size_t max_body_bytes = kMaxServiceReplyBytes;
  // When set, a reply outside 200..299 keeps only this many bytes of its body, cut back to a
  // character boundary, and the rest is not read; when unset it is kept like any other body.
  std::optional<std::size_t> error_body_bytes = kErrorBodyLimit;
  // Invalid UTF-8 sequences in the kept body replaced by U+FFFD.
  bool clean_utf8 = true;
};

// Sends and reads the whole reply. The head is the one the reply arrived with, even when a long
// error body was cut short. Never judges the status.
std::expected<Response, ServiceError> service_send(const Client& client, ServiceRequest request,
                                                   CancelFlag cancel = {},
                                                   const ReplyLimits& limits = {});

// The body of an opened reply, read piece by piece. Dropping it closes the request.
class ServiceBody {
 public:
  struct Pipe;
  ServiceBody(std::shared_ptr<Pipe> pipe, CancelFlag cancel);
  ~ServiceBody();
  ServiceBody(const ServiceBody&) = delete;
  ServiceBody& operator=(const ServiceBody&) = delete;

  // The next bytes of the body, or nothing at its end. The cancel flag of the exchange is looked
  // at first, so a set flag ends the read at once with a `cancelled` transport error.
  std::expected<std::optional<std::string>, TransportError> next_chunk();

  // The same without watching the cancel flag (for short error bodies).
  std::expected<std::optional<std::string>, TransportError> next_chunk_uncancellable();

 private:
  std::expected<std::optional<std::string>, TransportError> next(bool watch_cancel);

  std::shared_ptr<Pipe> pipe_;
  CancelFlag cancel_;
  CancelSubscription wake_;
};

struct OpenedReply {
  ResponseHead head;                  // the reply's status and headers as they arrived
  std::unique_ptr<ServiceBody> body;  // nothing of it read yet
};

// Sends and answers once the reply's status and headers have arrived, with the body still open.
// The transfer runs on a blocking-pool thread of its own and holds the client until it ends.
std::expected<OpenedReply, ServiceError> service_open(std::shared_ptr<const Client> client,
                                                      ServiceRequest request,
                                                      CancelFlag cancel = {});

// The rest of an opened reply's body as text for an error report: invalid UTF-8 replaced, cut to
// `limit` bytes at a character boundary; a body that cannot be read gives the empty text. Does
// not watch the cancel flag.
std::string read_error_body(ServiceBody& body, std::size_t limit = kErrorBodyLimit);

// (name in ASCII lower case, value), or nothing when the value holds a byte other than a tab or
// visible ASCII (space to tilde).
std::optional<Header> header_pair(std::string_view name, std::string_view value);

// `header_pair` of each header that has one, in order.
Headers plain_headers(const Headers& headers);

}  // namespace zorvik::core::http
