// The seam through which mode `rorov` reaches the relayed model call. The Rorov client builds on
// this layer, so it cannot be called from here directly: it installs its call when its commands
// are registered, and until then relayed calls answer `rorov_not_connected`.
#pragma once

#include "ai/ai_error.hpp"
#include "ai/llm/llm_request.hpp"
#include "ai/llm/stream_call.hpp"
#include "ai/rorov_endpoints.hpp"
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
using RelayCall = std::function<AiResult<LlmResult>(
    const ResolvedEndpoints& endpoints, const LlmRequest& request, const RelayCallStream* stream)>;

// Replaces the installed call (null removes it).
void install_relay_call(RelayCall call);

// The installed call, or null.
RelayCall installed_relay_call();

}  // namespace zorvik::ai
