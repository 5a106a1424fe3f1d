// The relayed model call of mode `rorov`. The Rorov client builds on this layer, so the layer
// cannot call it itself: the caller that holds both (the model-call command handlers) hands it
// to `llm_complete` and `llm_stream` with each call. Nothing is installed anywhere.
#pragma once

#include "ai/llm/llm_request.hpp"
#include "ai/llm/stream_call.hpp"
#include "aicore/ai_error.hpp"
#include "aicore/rorov_endpoints.hpp"
#include "core/cancel.hpp"

#include <functional>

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

}  // namespace zorvik::ai
