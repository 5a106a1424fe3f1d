#include "core/http_service.hpp"

#include "core/ascii_text.hpp"
#include "core/json.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace zorvik::core::http {

namespace {

// Raw bytes kept of an error body: the limit plus room for a character cut in half, so that the
// decoded text still reaches the limit before it is cut back to a boundary.
constexpr std::size_t kCharacterRoom = 4;
// How far an opened reply's transfer may run ahead of a slow reader before it waits.
constexpr std::size_t kMaxBufferedBytes = 4 * 1024 * 1024;

bool is_plain_header_byte(unsigned char byte) {
  return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
}

bool is_success_status(int status) {
  return status >= 200 && status <= 299;
}

ServiceError transport_failure(TransportError error, bool body_started) {
  return ServiceError{ServiceError::Kind::transport, std::move(error), body_started};
}

// The transfer of a service request: the body as compact JSON text unless an upload replaces it,
// the time-out as the limit of the whole exchange. A JSON content type travels only in the
// header list.
std::expected<Request, ServiceError> transfer_request(ServiceRequest request) {
  Request out;
  out.method = request.method;
  out.url = std::move(request.url);
  out.headers = std::move(request.headers);
  out.total_timeout = request.timeout;
  if (!std::holds_alternative<std::monostate>(request.upload)) {
    out.body = std::move(request.upload);
  } else if (request.body) {
    try {
      out.body = RawBody{request.body->dump(), std::string()};
    } catch (const nlohmann::json::exception& error) {
      return std::unexpected(
          ServiceError{ServiceError::Kind::unsendable,
                       {TransportError::Kind::failed, json_library_failure(error)},
                       false});
    }
  }
  return out;
}

}  // namespace

ServiceRequest json_request(std::string url, nlohmann::json body) {
  ServiceRequest request;
  request.method = Method::post;
  request.url = std::move(url);
  request.headers.push_back({"content-type", "application/json"});
  request.timeout = kDefaultServiceTimeout;
  request.body = std::move(body);
  return request;
}

std::optional<Header> header_pair(std::string_view name, std::string_view value) {
  for (const char c : value) {
    if (!is_plain_header_byte(static_cast<unsigned char>(c))) {
      return std::nullopt;
    }
  }
  return Header{ascii_lower(name), std::string(value)};
}

Headers plain_headers(const Headers& headers) {
  Headers plain;
  for (const auto& header : headers) {
    if (auto pair = header_pair(header.name, header.value)) {
      plain.push_back(std::move(*pair));
    }
  }
  return plain;
}

std::expected<Response, ServiceError> service_send(const Client& client, ServiceRequest request,
                                                   CancelFlag cancel, const ReplyLimits& limits) {
  auto built = transfer_request(std::move(request));
  if (!built) {
    return std::unexpected(std::move(built.error()));
  }
  built->cancel = std::move(cancel);

  const std::size_t error_raw_bytes =
      limits.error_body_bytes ? *limits.error_body_bytes + kCharacterRoom : 0;
  std::optional<ResponseHead> head_seen;
  bool enough = false;     // an error body reached what is kept of it
  bool too_large = false;  // a kept body passed its cap
  std::string raw;
  const auto cut_error_body = [&] {
    return limits.error_body_bytes && !is_success_status(head_seen ? head_seen->status : 0);
  };
  const auto finished = client.stream(
      *built,
      [&](const ResponseHead& head) {
        head_seen = head;
        return true;
      },
      [&](std::string_view piece) {
        if (!cut_error_body()) {
          if (raw.size() + piece.size() > limits.max_body_bytes) {
            too_large = true;
            return false;
          }
          raw.append(piece);
          return true;
        }
        raw.append(piece.substr(0, error_raw_bytes - std::min(raw.size(), error_raw_bytes)));
        // The rest of a long error body is not needed: stop reading it.
        enough = raw.size() >= error_raw_bytes;
        return !enough;
      });
  if (!finished && !(enough && finished.error().kind == TransportError::Kind::stopped)) {
    if (too_large) {
      return std::unexpected(ServiceError{ServiceError::Kind::too_large, {}, true});
    }
    return std::unexpected(transport_failure(finished.error(), head_seen.has_value()));
  }

  Response reply;
  // A successful transfer always shows its head first; a cut error body stopped after it.
  reply.head = head_seen ? std::move(*head_seen) : *finished;
  reply.body = limits.clean_utf8 ? utf8_lossy(raw) : std::move(raw);
  if (cut_error_body()) {
    reply.body = cut_at_char_boundary(std::move(reply.body), *limits.error_body_bytes);
  }
  return reply;
}

// The hand-over between the transfer, which runs on a blocking-pool thread of its own, and the
// reader of the body. Guarded by `mutex`.
struct ServiceBody::Pipe {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<ResponseHead> head;
  std::deque<std::string> pieces;
  std::size_t buffered = 0;
  bool finished = false;  // the transfer has returned
  std::optional<TransportError> error;
  bool wake = false;    // the caller's cancel flag fired
  CancelSource closed;  // the reader dropped the reply: the transfer stops
};

ServiceBody::ServiceBody(std::shared_ptr<Pipe> pipe, CancelFlag cancel)
    : pipe_(std::move(pipe)), cancel_(std::move(cancel)) {
  wake_ = cancel_.on_cancel([pipe = pipe_] {
    {
      std::lock_guard lock(pipe->mutex);
      pipe->wake = true;
    }
    pipe->changed.notify_all();
  });
}

ServiceBody::~ServiceBody() {
  wake_ = CancelSubscription();
  pipe_->closed.set();
  // Taking the lock once orders the flag before a transfer that is about to wait for room, so
  // that it cannot miss the wake-up below.
  { std::lock_guard lock(pipe_->mutex); }
  pipe_->changed.notify_all();
}

std::expected<std::optional<std::string>, TransportError> ServiceBody::next_chunk() {
  return next(true);
}

std::expected<std::optional<std::string>, TransportError> ServiceBody::next_chunk_uncancellable() {
  return next(false);
}

std::expected<std::optional<std::string>, TransportError> ServiceBody::next(bool watch_cancel) {
  std::unique_lock lock(pipe_->mutex);
  pipe_->changed.wait(lock, [&] {
    return (watch_cancel && cancel_.is_set()) || !pipe_->pieces.empty() || pipe_->finished;
  });
  // The flag is looked at first: once set, no more of the body is handed out.
  if (watch_cancel && cancel_.is_set()) {
    return std::unexpected(TransportError{TransportError::Kind::cancelled, "cancelled"});
  }
  if (!pipe_->pieces.empty()) {
    std::string chunk = std::move(pipe_->pieces.front());
    pipe_->pieces.pop_front();
    for (; !pipe_->pieces.empty(); pipe_->pieces.pop_front()) {
      chunk += pipe_->pieces.front();
    }
    pipe_->buffered = 0;
    lock.unlock();
    pipe_->changed.notify_all();  // the transfer may be waiting for room
    return std::optional<std::string>(std::move(chunk));
  }
  if (pipe_->error) {
    return std::unexpected(*pipe_->error);
  }
  return std::optional<std::string>();
}

std::expected<OpenedReply, ServiceError> service_open(std::shared_ptr<const Client> client,
                                                      ServiceRequest request, CancelFlag cancel) {
  auto built = transfer_request(std::move(request));
  if (!built) {
    return std::unexpected(std::move(built.error()));
  }
  if (cancel.is_set()) {
    return std::unexpected(
        transport_failure({TransportError::Kind::cancelled, "cancelled"}, false));
  }
  auto pipe = std::make_shared<ServiceBody::Pipe>();
  built->cancel = pipe->closed.flag();
  // The body outlives this function: it owns the pipe and, through it, the transfer.
  auto body = std::make_unique<ServiceBody>(pipe, cancel);

  Runtime::instance().spawn_blocking(
      [pipe, client = std::move(client), transfer = std::move(*built)] {
        const auto head = client->stream(
            transfer,
            [&](const ResponseHead& reply) {
              {
                std::lock_guard lock(pipe->mutex);
                pipe->head = reply;
              }
              pipe->changed.notify_all();
              return true;
            },
            [&](std::string_view piece) {
              std::unique_lock lock(pipe->mutex);
              pipe->changed.wait(lock, [&] {
                return pipe->buffered < kMaxBufferedBytes || pipe->closed.flag().is_set();
              });
              if (pipe->closed.flag().is_set()) {
                return false;
              }
              pipe->pieces.emplace_back(piece);
              pipe->buffered += piece.size();
              lock.unlock();
              pipe->changed.notify_all();
              return true;
            });
        {
          std::lock_guard lock(pipe->mutex);
          pipe->finished = true;
          if (!head) {
            pipe->error = head.error();
          } else if (!pipe->head) {
            pipe->head = *head;
          }
        }
        pipe->changed.notify_all();
      });

  std::unique_lock lock(pipe->mutex);
  pipe->changed.wait(lock, [&] { return pipe->wake || pipe->head || pipe->finished; });
  if (cancel.is_set()) {
    return std::unexpected(
        transport_failure({TransportError::Kind::cancelled, "cancelled"}, false));
  }
  if (!pipe->head) {
    // The transfer failed before a reply arrived.
    return std::unexpected(transport_failure(*pipe->error, false));
  }
  OpenedReply reply;
  reply.head = *pipe->head;
  lock.unlock();
  reply.body = std::move(body);
  return reply;
}

std::string read_error_body(ServiceBody& body, std::size_t limit) {
  const std::size_t raw_bytes = limit + kCharacterRoom;
  std::string raw;
  for (;;) {
    auto chunk = body.next_chunk_uncancellable();
    if (!chunk) {
      return std::string();
    }
    if (!*chunk) {
      break;
    }
    raw.append(**chunk, 0, raw_bytes - std::min(raw.size(), raw_bytes));
    if (raw.size() >= raw_bytes) {
      break;  // the rest is not kept; dropping the body stops the transfer
    }
  }
  return cut_at_char_boundary(utf8_lossy(raw), limit);
}

}  // namespace zorvik::core::http
