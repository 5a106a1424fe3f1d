// The one interface every model call reaches its model through. An adapter turns an
// `LlmRequest` into its provider's HTTP request, its reply into an `LlmResult`, and a failed
// status into an `AiErrorKind`; only the drivers turn kinds into `AiError` values, with the
// adapter's display name. Adapters are immutable and made per call.
#pragma once

#include "ai/llm/llm_request.hpp"
#include "aicore/ai_error.hpp"
#include "aicore/provider_http.hpp"
#include "core/cancel.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::ai {

// The event dialect of a streamed reply, for the stream parser.
enum class StreamFormat : std::uint8_t {
  anthropic = 0,
  openai_responses = 1,
  gemini = 2,
  none = 255,  // the adapter has no HTTP stream
};

// A model turn that runs outside HTTP (a local agent): a blocking job, run by the drivers on the
// blocking pool. Its cancel signal is the adapter's own business.
using LocalTurn = std::function<aicore::AiKindResult<LlmResult>()>;

// The model-call time limit of the cloud builders (the whole exchange, stream included).
inline constexpr std::chrono::milliseconds kModelCallTimeout = std::chrono::seconds(600);

class LlmProvider {
 public:
  virtual ~LlmProvider() = default;

  virtual std::string_view source_id() const = 0;
  virtual std::string_view display_name() const = 0;
  virtual aicore::AiKindResult<aicore::ProviderRequest> build_request(
      const LlmRequest& request) const = 0;
  virtual aicore::AiKindResult<LlmResult> parse_reply(std::string_view body) const = 0;
  virtual aicore::AiErrorKind status_error(std::uint16_t status, std::string_view body) const = 0;
  virtual std::optional<LocalTurn> local_turn(const LlmRequest&) const { return std::nullopt; }
  virtual StreamFormat stream_format() const { return StreamFormat::anthropic; }
  virtual aicore::AiKindResult<aicore::ProviderRequest> build_stream_request(
      const LlmRequest& request) const = 0;
};

// The state every cloud adapter holds: the trimmed key, the model of this call and the time
// limit of its exchanges (600 seconds unless a test asks for less).
struct CloudCredentials {
  std::string api_key;
  std::string model;
  std::chrono::milliseconds timeout = kModelCallTimeout;
};

// The one-shot call: validate, run the local turn when the adapter has one, else build, send,
// and parse the reply or map its status. Failures carry the adapter's display name. A set
// `cancel` ends the wait with `cancelled`.
aicore::AiResult<LlmResult> provider_complete(const LlmProvider& provider,
                                              const LlmRequest& request,
                                              core::CancelFlag cancel = {});

// What both call drivers do before any HTTP: the request's check, then the adapter's local turn
// when it has one. An answer (the turn's result, or a failure with the adapter's display name)
// ends the call; nothing means the call goes on over HTTP.
std::optional<aicore::AiResult<LlmResult>> answer_before_http(const LlmProvider& provider,
                                                              const LlmRequest& request,
                                                              const core::CancelFlag& cancel);

// Runs a local turn on the blocking pool and waits for it or for `cancel`, whichever is first
// (the flag is looked at first). Dropping the wait leaves the job to end on its own.
aicore::AiKindResult<LlmResult> run_local_turn(LocalTurn turn, const core::CancelFlag& cancel);

// A built request made into a streamed one: body key "stream" true, then the header `accept`
// "text/event-stream" after the others.
aicore::ProviderRequest stream_request_from(aicore::ProviderRequest request);

// The output limit of the cloud builders: `maxTokens`, else 16000; kept within 1..32000.
std::uint32_t output_token_limit(const LlmRequest& request);

// The request's own model, trimmed, when it passes `is_valid_model_name`.
std::optional<std::string> request_model_override(const LlmRequest& request);

enum class RelayProvider : std::uint8_t { anthropic = 1, openai, unknown };
// The relay's provider header: trimmed and lower-cased; missing, blank and "anthropic" give
// Anthropic, "openai" OpenAI, anything else unknown.
RelayProvider parse_relay_provider(const std::optional<std::string>& value);

// A reply body as JSON, or `decode`.
aicore::AiKindResult<nlohmann::json> parse_reply_json(std::string_view body);

// The unsigned integer at `pointer`, or nothing when it is missing, negative or a fraction.
std::optional<std::uint64_t> json_u64_at(const nlohmann::json& value, const char* pointer);
// The text at `pointer` when it is a string, else nothing.
std::optional<std::string> json_text_at(const nlohmann::json& value, const char* pointer);

}  // namespace zorvik::ai
