// The streamed model call: the driver that runs one call through an `LlmProvider` while handing
// each new piece of the answer to `on_delta`, and the parser that reads a provider's
// server-sent-event reply into a growing answer. The relay call reuses the parser.
#pragma once

#include "ai/llm/llm_provider.hpp"
#include "ai/llm/llm_request.hpp"
#include "ai/stream/sse_decoder.hpp"
#include "aicore/ai_error.hpp"
#include "aicore/provider_http.hpp"
#include "core/cancel.hpp"
#include "core/http_service.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::ai {

// Receives each non-empty piece of the answer, in order, on the task that runs the call.
using OnDelta = std::function<void(std::string_view text)>;

// An answer longer than this fails the call with `decode` rather than growing without end.
inline constexpr std::size_t kDefaultMaxAnswerBytes = 16 * 1024 * 1024;

// The growing answer of one streamed reply.
struct StreamState {
  std::optional<std::uint64_t> input_tokens{};
  std::optional<std::uint64_t> output_tokens{};
  std::optional<std::uint64_t> charged_mc{};
  std::optional<std::uint64_t> budget_left_mc{};
  std::optional<LlmResult> complete_result{};  // a whole result from an OpenAI end event
  std::string provider;
  std::string text;
  std::optional<std::string> model{};
  std::optional<std::string> stop_reason{};
  std::optional<aicore::AiErrorKind> pending_error{};  // the last error the stream reported
  bool truncated = false;
  bool refused = false;
  bool done = false;  // the provider's end of the answer was seen
  StreamFormat format = StreamFormat::anthropic;
  std::size_t max_answer_bytes = kDefaultMaxAnswerBytes;
};

StreamState stream_state_new(StreamFormat format, std::string provider_label);

// Applies one decoded event to the state, handing new text to `on_delta`. Fails with `decode`
// only when the answer passes its cap.
aicore::AiKindResult<void> apply_stream_event(StreamState& state, const SseEvent& event,
                                              const OnDelta& on_delta);

// Reads `body` to its end (each read watches the cancel flag the body was opened with),
// applying every event. `cancelled`, the kind of a failed read, or `decode` for an overlong line
// or answer.
aicore::AiKindResult<void> parse_sse_event(aicore::ReplyBody& body, StreamState& state,
                                           const OnDelta& on_delta,
                                           SseDecoder decoder = SseDecoder());

// The same over a body opened through core's service wrapper by a caller outside the layer (the
// relayed call, whose relay speaks the providers' stream formats); the body closes at the end.
aicore::AiKindResult<void> parse_sse_event(std::unique_ptr<core::http::ServiceBody> body,
                                           StreamState& state, const OnDelta& on_delta);

// The result, or the kind that ends the call: a reported error, a refusal, or `stream_cut` when
// the end marker never came.
aicore::AiKindResult<LlmResult> finish_stream_result(StreamState state);

// A provider's error code met inside a model-call stream, as a kind. (The agent turn has a table
// of its own.)
aicore::AiErrorKind classify_llm_stream_error_code(std::string_view code);

// One streamed call through `provider`; `request` is already prepared. Failures carry the
// provider's display name. `cancel` is the stream's registry signal.
aicore::AiResult<LlmResult> stream_provider_call(const LlmProvider& provider,
                                                 const LlmRequest& request,
                                                 const core::CancelFlag& cancel,
                                                 const OnDelta& on_delta);

}  // namespace zorvik::ai
