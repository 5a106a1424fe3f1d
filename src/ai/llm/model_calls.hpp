// The bodies of the model-call commands: `llm_complete` (one answer, whole), `llm_stream` (the
// same call with the answer's pieces sent over the call's channel while it is written) and the
// source dispatch both share. The command handlers only decode arguments and reply.
#pragma once

#include "ai/llm/llm_provider.hpp"
#include "ai/llm/llm_request.hpp"
#include "ai/llm/relayed_call.hpp"
#include "aicore/ai_error.hpp"
#include "aicore/ai_settings.hpp"
#include "core/channel.hpp"

#include <memory>
#include <string>

namespace zorvik::ai {

// The cloud adapter of a brain provider with its key and model; `internal` "brain is not an
// LLM" for the providers that hold no model.
aicore::AiKindResult<std::unique_ptr<LlmProvider>> provider_for_source(
    aicore::KeyProvider brain, std::string api_key, std::string model,
    std::chrono::milliseconds timeout = kModelCallTimeout);

// Loads the settings, prepares the request and answers it through the source the settings
// choose. Mode `rorov` goes through `relay`; without one it answers `rorov_not_connected`.
aicore::AiResult<LlmResult> llm_complete(LlmRequest request, const RelayCall& relay = {});

// The same, registered under `stream_id` so that `cancel_stream` reaches it, with the mode event
// and every piece of the answer sent on `channel` (a null channel sends nothing).
aicore::AiResult<LlmResult> llm_stream(LlmRequest request, std::string stream_id,
                                       std::shared_ptr<core::Channel> channel,
                                       const RelayCall& relay = {});

}  // namespace zorvik::ai
