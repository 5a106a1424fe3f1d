// One turn of the in-app tool-calling agent: one streamed model call with the user's own key to
// the provider the settings name. The model's visible text goes out on the call's channel as it
// arrives; the finished turn (text, tool calls, the provider's own form for replay, usage) is the
// result. The loop over turns and the tools themselves live in the front end.
#pragma once

#include "ai/agent/agent_request.hpp"
#include "ai/agent/agent_turn.hpp"
#include "aicore/ai_error.hpp"
#include "core/channel.hpp"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::ai {

inline constexpr std::size_t kMaxAgentMessages = 120;
inline constexpr std::size_t kMaxAgentTools = 64;
inline constexpr std::size_t kMaxAgentRequestBytes = 1'500'000;

struct AgentTurnOptions {
  // The whole exchange, streamed body included.
  std::chrono::milliseconds timeout = std::chrono::seconds(600);
  std::size_t max_collected_bytes = kDefaultMaxAgentCollectedBytes;
};

// The first rule the request breaks, as `invalid_request` with its Thai text: no messages, more
// than 120 messages, a first message from the assistant, more than 64 tools, more than 1,500,000
// bytes of system text, message texts, tool results and replayed turns, or a message that
// carries nothing.
std::optional<aicore::AiErrorKind> validate_agent_request(const AgentRequest& request);

// Runs one turn under `stream_id` in the stream registry (registered from just before the mode
// event until the turn ends), sending the mode event and the text deltas on `channel` (may be
// null). Failures carry the provider's display name.
aicore::AiResult<AgentReply> run_agent_turn(AgentRequest request, const std::string& stream_id,
                                            core::Channel* channel,
                                            const AgentTurnOptions& options = {});

}  // namespace zorvik::ai
