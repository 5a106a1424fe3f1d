/*
 * Carries out provider calls on the client that core hands out and turns each failure into the
 * layer's own error kinds. A call first obtains the client, then either gathers status and body
 * into one reply or returns the status and headers with a body object that the caller drains chunk
 * by chunk. A failed status is still a successful result here, because only transport and setup
 * failures become errors.
 */
#include "aicore/provider_http.hpp"

#include "core/ascii_text.hpp"

#include <limits>
#include <string_view>
#include <utility>

namespace zorvik::aicore {

namespace {

AiKindResult<std::shared_ptr<const core::http::Client>> provider_client() {
  auto client = core::http::provider_http_client();
  if (!client) {
    return std::unexpected(AiErrorKind::internal(client.error()));
  }
  return *client;
}

}  // namespace

AiKindResult<HttpReply> ai_http_send(ProviderRequest request, core::CancelFlag cancel) {
  auto client = provider_client();
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  auto sent = core::http::service_send(**client, std::move(request), std::move(cancel));
  if (!sent) {
    return std::unexpected(classify_service_error(sent.error()));
  }
  HttpReply reply;
  reply.status = static_cast<std::uint16_t>(sent->head.status);
  reply.body = std::move(sent->body);
  // The header counts only when `header_pair` accepts it too; otherwise the member stays unset and
  // the reply still succeeds.
  if (auto remaining = sent->head.header("x-ratelimit-remaining");
      remaining && core::http::header_pair("x-ratelimit-remaining", *remaining)) {
    reply.rate_limit_remaining = std::move(remaining);
  }
  return reply;
}

ReplyBody::ReplyBody(std::unique_ptr<core::http::ServiceBody> body) : body_(std::move(body)) {}

ReplyBody::~ReplyBody() = default;

AiKindResult<std::optional<std::string>> ReplyBody::next_chunk() {
  auto chunk = body_->next_chunk();
  if (!chunk) {
    // Failures here come after the reply's head has arrived, so they are classified with the
    // body-reading stage.
    return std::unexpected(classify_http_error(chunk.error(), HttpStage::reading_body));
  }
  return std::move(*chunk);
}

AiKindResult<std::optional<std::string>> ReplyBody::next_chunk_uncancellable() {
  auto chunk = body_->next_chunk_uncancellable();
  if (!chunk) {
    return std::unexpected(classify_http_error(chunk.error(), HttpStage::reading_body));
  }
  return std::move(*chunk);
}

AiKindResult<OpenReply> ai_http_open(ProviderRequest request, core::CancelFlag cancel) {
  auto client = provider_client();
  if (!client) {
    return std::unexpected(std::move(client.error()));
  }
  // The shared pointer itself is handed over, whereas `ai_http_send` merely lends the client: this
  // exchange goes on after the function returns.
  auto opened = core::http::service_open(std::move(*client), std::move(request), std::move(cancel));
  if (!opened) {
    return std::unexpected(classify_service_error(opened.error()));
  }
  OpenReply reply;
  reply.status = static_cast<std::uint16_t>(opened->head.status);
  reply.headers = core::http::plain_headers(opened->head.headers);
  reply.body = std::make_unique<ReplyBody>(std::move(opened->body));
  return reply;
}

std::string ai_http_read_body(ReplyBody& body) {
  return core::http::read_error_body(body.service_body());
}

std::optional<std::uint64_t> parse_header_u64(const std::optional<std::string>& value) {
  if (!value) {
    return std::nullopt;
  }
  std::string_view text = core::trim_ascii_space(*value);
  // Just one sign is dropped, so "+7" gives 7, while "++7", "-7" and a lone "+" give nothing.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  }
  if (text.empty()) {
    return std::nullopt;
  }
  std::uint64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      return std::nullopt;
    }
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, since unsigned overflow would wrap silently. With number
    // 1844674407370955161, a next digit 5 still fits (the 64-bit maximum), but 6 lowers the bound
    // to 1844674407370955160 and is refused.
    if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
      return std::nullopt;
    }
    number = number * 10 + digit;
  }
  return number;
}

}  // namespace zorvik::aicore
