// The agent's streamed requests to the three providers: each adapter turns an `AgentRequest` into
// its provider's body, and `build_agent_request` wraps that into the one HTTP exchange of a turn
// (600 seconds for the whole exchange, the streamed body included).
#pragma once

#include "ai/agent/agent_provider.hpp"
#include "ai/agent/agent_request.hpp"
#include "aicore/ai_error.hpp"
#include "aicore/provider_http.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::ai {

inline constexpr std::chrono::milliseconds kAgentTurnTimeout = std::chrono::seconds(600);

// The POST of one turn: the provider's URL, its key header, `accept` "text/event-stream", the
// JSON body and `timeout`. Gemini refuses a model name with any character other than an ASCII
// letter, a digit, "-", "." or "_" (`invalid_request`), before anything is sent.
aicore::AiKindResult<aicore::ProviderRequest> build_agent_request(
    AgentProvider provider, std::string_view key, std::string_view model,
    const AgentRequest& request, std::chrono::milliseconds timeout = kAgentTurnTimeout);

// The bodies, one per provider.
nlohmann::json anthropic_agent_body(const AgentRequest& request, std::string_view model);
nlohmann::json openai_agent_body(const AgentRequest& request, std::string_view model);
nlohmann::json gemini_agent_body(const AgentRequest& request);

// The Thai refusal of a Gemini model name that may not go into its URL, or nothing.
std::optional<std::string> gemini_model_name_fault(std::string_view model);

}  // namespace zorvik::ai
