#include "ai/http/provider_http.hpp"

#include "core/ascii_text.hpp"
#include "core/http.hpp"
#include "core/runtime.hpp"
#include "core/utf8.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

namespace zorvik::ai {

namespace {

using core::http::TransportError;
using Type = AiErrorKind::Type;

// Raw bytes kept of an error body: the limit plus room for a character cut in half, so that the
// decoded text still reaches the limit before it is cut back to a boundary.
constexpr std::size_t kErrorBodyRawBytes = kErrorBodyLimit + 4;
// How far the transfer may run ahead of a slow reader before it waits.
constexpr std::size_t kMaxBufferedBytes = 4 * 1024 * 1024;

bool is_plain_header_byte(unsigned char byte) {
  return byte == '\t' || (byte >= 0x20 && byte <= 0x7E);
}

bool is_success(int status) {
  return status >= 200 && status <= 299;
}

// The core request for a provider request: the body as compact JSON text, the time-out as the
// limit of the whole exchange. The content type travels only in the header list.
AiKindResult<core::http::Request> core_request(const ProviderRequest& request) {
  core::http::Request out;
  out.method = request.method;
  out.url = request.url;
  out.headers = request.headers;
  out.total_timeout = request.timeout;
  if (request.body) {
    try {
      out.body = core::http::RawBody{request.body->dump(), std::string()};
    } catch (const nlohmann::json::exception& error) {
      return std::unexpected(AiErrorKind::internal(error.what()));
    }
  }
  return out;
}

AiKindResult<std::shared_ptr<const core::http::Client>> provider_client() {
  auto client = core::http::provider_http_client();
  if (!client) {
    return std::unexpected(AiErrorKind::internal(client.error()));
  }
  return *client;
}

}  // namespace

ProviderRequest json_request_parts(std::string url, nlohmann::json body) {
  ProviderRequest request;
  request.method = core::http::Method::post;
  request.url = std::move(url);
  request.headers.push_back({"content-type", "application/json"});
  request.timeout = kDefaultProviderTimeout;
  request.body = std::move(body);
  return request;
}

std::optional<core::http::Header> header_pair(std::string_view name, std::string_view value) {
  for (const char c : value) {
    if (!is_plain_header_byte(static_cast<unsigned char>(c))) {
      return std::nullopt;
    }
  }
  return core::http::Header{core::ascii_lower(name), std::string(value)};
}

std::string cut_at_char_boundary(std::string text, std::size_t limit) {
  if (text.size() <= limit) {
    return text;
  }
  std::size_t cut = limit;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  text.resize(cut);
  return text;
}

AiKindResult<HttpReply> ai_http_send(ProviderRequest request, core::CancelFlag cancel) {
  auto client = provider_client();
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  auto built = core_request(request);
  if (!built) {
    return std::unexpected(std::move(built.error()));
  }
  built->cancel = cancel;

  int status = 0;
  bool head_seen = false;
  bool enough = false;     // an error body reached what is kept of it
  bool too_large = false;  // a successful body passed its cap
  std::string raw;
  // Read from the head, which a long error body that is cut short never hands back.
  std::optional<std::string> rate_limit_remaining;
  const auto head = (*client)->stream(
      *built,
      [&](const core::http::ResponseHead& reply) {
        status = reply.status;
        head_seen = true;
        if (auto remaining = reply.header("x-ratelimit-remaining");
            remaining && header_pair("x-ratelimit-remaining", *remaining)) {
          rate_limit_remaining = std::move(remaining);
        }
        return true;
      },
      [&](std::string_view piece) {
        if (is_success(status)) {
          if (raw.size() + piece.size() > kMaxReplyBodyBytes) {
            too_large = true;
            return false;
          }
          raw.append(piece);
          return true;
        }
        raw.append(piece.substr(0, kErrorBodyRawBytes - std::min(raw.size(), kErrorBodyRawBytes)));
        // The rest of a long error body is not needed: stop reading it.
        enough = raw.size() >= kErrorBodyRawBytes;
        return !enough;
      });
  if (!head && !(enough && head.error().kind == TransportError::Kind::stopped)) {
    if (too_large) {
      return std::unexpected(AiErrorKind::of(Type::decode));
    }
    return std::unexpected(classify_http_error(
        head.error(), head_seen ? HttpStage::reading_body : HttpStage::sending));
  }

  HttpReply reply;
  reply.status = static_cast<std::uint16_t>(status);
  reply.rate_limit_remaining = std::move(rate_limit_remaining);
  reply.body = core::utf8_lossy(raw);
  if (!is_success(status)) {
    reply.body = cut_at_char_boundary(std::move(reply.body), kErrorBodyLimit);
  }
  return reply;
}

// The hand-over between the transfer, which runs on a blocking-pool thread of its own, and the
// reader of the body. Guarded by `mutex`.
struct ReplyBody::Pipe {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<core::http::ResponseHead> head;
  std::deque<std::string> pieces;
  std::size_t buffered = 0;
  bool finished = false;  // the transfer has returned
  std::optional<TransportError> error;
  bool wake = false;          // the caller's cancel flag fired
  core::CancelSource closed;  // the reader dropped the reply: the transfer stops
};

ReplyBody::ReplyBody(std::shared_ptr<Pipe> pipe, core::CancelFlag cancel)
    : pipe_(std::move(pipe)), cancel_(std::move(cancel)) {
  wake_ = cancel_.on_cancel([pipe = pipe_] {
    {
      std::lock_guard lock(pipe->mutex);
      pipe->wake = true;
    }
    pipe->changed.notify_all();
  });
}

ReplyBody::~ReplyBody() {
  wake_ = core::CancelSubscription();
  pipe_->closed.set();
  // Taking the lock once orders the flag before a transfer that is about to wait for room, so
  // that it cannot miss the wake-up below.
  { std::lock_guard lock(pipe_->mutex); }
  pipe_->changed.notify_all();
}

AiKindResult<std::optional<std::string>> ReplyBody::next_chunk() {
  return next(true);
}

AiKindResult<std::optional<std::string>> ReplyBody::next_chunk_uncancellable() {
  return next(false);
}

AiKindResult<std::optional<std::string>> ReplyBody::next(bool watch_cancel) {
  std::unique_lock lock(pipe_->mutex);
  pipe_->changed.wait(lock, [&] {
    return (watch_cancel && cancel_.is_set()) || !pipe_->pieces.empty() || pipe_->finished;
  });
  // The flag is looked at first: once set, no more of the body is handed out.
  if (watch_cancel && cancel_.is_set()) {
    return std::unexpected(AiErrorKind::of(Type::cancelled));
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
    return std::unexpected(classify_http_error(*pipe_->error, HttpStage::reading_body));
  }
  return std::optional<std::string>();
}

AiKindResult<OpenReply> ai_http_open(ProviderRequest request, core::CancelFlag cancel) {
  auto client = provider_client();
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  auto built = core_request(request);
  if (!built) {
    return std::unexpected(std::move(built.error()));
  }
  if (cancel.is_set()) {
    return std::unexpected(AiErrorKind::of(Type::cancelled));
  }
  auto pipe = std::make_shared<ReplyBody::Pipe>();
  built->cancel = pipe->closed.flag();
  // The body outlives this function: it owns the pipe and, through it, the transfer.
  auto body = std::make_unique<ReplyBody>(pipe, cancel);

  core::Runtime::instance().spawn_blocking(
      [pipe, client = *client, core_request = std::move(*built)] {
        const auto head = client->stream(
            core_request,
            [&](const core::http::ResponseHead& reply) {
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
    return std::unexpected(AiErrorKind::of(Type::cancelled));
  }
  if (!pipe->head) {
    // The transfer failed before a reply arrived.
    return std::unexpected(classify_http_error(*pipe->error, HttpStage::sending));
  }
  OpenReply reply;
  reply.status = static_cast<std::uint16_t>(pipe->head->status);
  for (const auto& header : pipe->head->headers) {
    if (auto pair = header_pair(header.name, header.value)) {
      reply.headers.push_back(std::move(*pair));
    }
  }
  lock.unlock();
  reply.body = std::move(body);
  return reply;
}

std::string ai_http_read_body(ReplyBody& body) {
  std::string raw;
  for (;;) {
    auto chunk = body.next_chunk_uncancellable();
    if (!chunk) {
      return std::string();
    }
    if (!*chunk) {
      break;
    }
    raw.append(**chunk, 0, kErrorBodyRawBytes - std::min(raw.size(), kErrorBodyRawBytes));
    if (raw.size() >= kErrorBodyRawBytes) {
      break;  // the rest is not kept; dropping the body stops the transfer
    }
  }
  return cut_at_char_boundary(core::utf8_lossy(raw), kErrorBodyLimit);
}

}  // namespace zorvik::ai
