/*
 * Reads relayed replies, whole or streamed, with the providers' own readers, one flag choosing
 * between the OpenAI and Anthropic forms.
 */
#include "ai/llm/relayed_call.hpp"

#include "ai/llm/anthropic_provider.hpp"
#include "ai/llm/openai_provider.hpp"

#include <utility>

namespace zorvik::ai {

aicore::AiKindResult<LlmResult> parse_relayed_response(std::string_view body, bool openai) {
  return openai ? parse_openai_response(body, "") : parse_anthropic_response(body, "");
}

aicore::AiKindResult<LlmResult> read_relayed_stream(bool openai,
                                                    std::unique_ptr<core::http::ServiceBody> body,
                                                    const OnDelta& on_delta) {
  auto state =
      stream_state_new(openai ? StreamFormat::openai_responses : StreamFormat::anthropic, "rorov");
  // A read failure is returned before finish_stream_result, which judges only streams that were
  // read through without an error.
  if (auto parsed = parse_sse_event(std::move(body), state, on_delta); !parsed) {
    return std::unexpected(std::move(parsed.error()));
  }
  return finish_stream_result(std::move(state));
}

}  // namespace zorvik::ai
