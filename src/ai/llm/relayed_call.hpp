// The relayed model call of mode `rorov`. The Rorov client builds on this layer, so the layer
// cannot call it itself: the caller that holds both (the model-call command handlers) hands it
// to `llm_complete` and `llm_stream` with each call. Nothing is installed anywhere. The relay
// answers in the providers' own formats, which this layer reads for it.
#pragma once

#include "ai/llm/llm_request.hpp"
#include "ai/llm/stream_call.hpp"
#include "aicore/ai_error.hpp"
#include "aicore/rorov_endpoints.hpp"
#include "core/cancel.hpp"
#include "core/http_service.hpp"

#include <functional>
#include <memory>
#include <string_view>

namespace zorvik::ai {

// A streamed call's cancel signal and receiver of each piece of the answer.
struct RelayCallStream {
  core::CancelFlag cancel;
  OnDelta on_delta;
};

// One relayed call with the effective endpoints and the prepared request; one-shot when the
// stream is null.
using RelayCall = std::function<aicore::AiResult<LlmResult>(
    const aicore::ResolvedEndpoints& endpoints, const LlmRequest& request,
    const RelayCallStream* stream)>;

// A whole relayed reply in the OpenAI Responses form (`openai`) or Anthropic's Messages form.
aicore::AiKindResult<LlmResult> parse_relayed_response(std::string_view body, bool openai);

// A relayed stream of the provider's events (OpenAI Responses for `openai`, else Anthropic's),
// read to its end as the provider "rorov", each piece of the answer handed to `on_delta`.
aicore::AiKindResult<LlmResult> read_relayed_stream(bool openai,
                                                    std::unique_ptr<core::http::ServiceBody> body,
                                                    const OnDelta& on_delta);

}  // namespace zorvik::ai
