// One agent turn while its streamed reply is read: every server-sent event is applied to an
// `AgentStreamState`, and once the body has ended `agent_turn_outcome` turns the state into the
// reply or the kind of its failure. The rules shared by the three providers live here; what is
// particular to each is in its adapter file.
#pragma once

#include "ai/agent/agent_provider.hpp"
#include "ai/agent/agent_request.hpp"
#include "ai/stream/sse_decoder.hpp"
#include "aicore/ai_error.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::ai {

// What a turn may collect from one reply (text, content blocks, tool inputs, output items)
// before the reply is refused as `decode`: a provider that never stops must not fill memory.
inline constexpr std::size_t kDefaultMaxAgentCollectedBytes = 32 * 1024 * 1024;

struct AgentStreamState {
  explicit AgentStreamState(AgentProvider provider_,
                            std::size_t max_collected_bytes_ = kDefaultMaxAgentCollectedBytes)
      : provider(provider_), max_collected_bytes(max_collected_bytes_) {}

  AgentProvider provider;
  std::string text;                      // every delta returned so far, in order
  std::vector<nlohmann::json> blocks;    // Anthropic: blocks by index; Gemini: collected parts
  std::vector<std::string> tool_inputs;  // Anthropic: tool-input JSON text per block index
  std::optional<std::string> model;
  std::optional<std::string> stop_reason;
  std::optional<std::uint64_t> input_tokens;
  std::optional<std::uint64_t> output_tokens;
  std::optional<aicore::AiErrorKind> error;  // the last error event; a later one replaces it
  std::optional<nlohmann::json> output;      // OpenAI: the final response's `output`
  bool truncated = false;
  bool refused = false;
  bool done = false;

  // Bytes collected so far against the cap; past it the turn fails with `decode`.
  std::size_t max_collected_bytes;
  std::size_t collected_bytes = 0;
  bool overflowed = false;

  // Counts `bytes` more collected; false (and `overflowed` set) once the cap is passed.
  bool collect(std::size_t bytes);
};

// The finished turn, as the command returns it.
struct AgentReply {
  std::string text;
  std::vector<ToolCall> tool_calls;  // every `args` is an object
  nlohmann::json raw = nlohmann::json::array();
  std::string provider;
  std::string model;  // empty when the provider reported none
  std::optional<std::string> stop_reason;
  bool truncated = false;
  std::optional<std::uint64_t> input_tokens;
  std::optional<std::uint64_t> output_tokens;

  // {text, toolCalls, raw, provider, model, stopReason, truncated, inputTokens, outputTokens},
  // absent values as null.
  static const core::record::Table& fields();
};

// Applies one event: blank data and "[DONE]" are skipped, data that is not JSON is ignored; the
// type is the event's name, else the data's string `type`. Answers the visible text the event
// added (nothing when none), or `decode` once the collected reply passes its cap.
aicore::AiKindResult<std::optional<std::string>> agent_stream_event(AgentStreamState& state,
                                                                    const SseEvent& event);

// After the body has ended: the last error event's kind; `refused` for a refusal stop reason or
// a refusal without visible text; `stream_cut` without the provider's end of turn; else the
// reply, built by the provider's rules.
aicore::AiKindResult<AgentReply> agent_turn_outcome(AgentStreamState state);

// The kind of an error code met inside an agent's stream (the agent's own table: a code about
// permissions or a missing model is a provider error here, unlike in the model calls).
aicore::AiErrorKind classify_agent_provider_error_code(std::string_view code);

// The output-token limit every provider is sent: 8000 when none was asked for, else the asked
// number kept within 256..32000.
std::uint32_t agent_output_token_limit(std::optional<std::uint32_t> max_tokens);

namespace detail {

// The provider's part of a reply: text, tool calls and raw turn.
struct AgentReplyParts {
  std::string text;
  std::vector<ToolCall> tool_calls;
  nlohmann::json raw = nlohmann::json::array();
};

// Provider handlers behind `agent_stream_event`: the state, the event's type and its data.
std::optional<std::string> anthropic_agent_event(AgentStreamState& state, std::string_view type,
                                                 const nlohmann::json& value);
std::optional<std::string> openai_agent_event(AgentStreamState& state, std::string_view type,
                                              const nlohmann::json& value, std::size_t data_bytes);
std::optional<std::string> gemini_agent_event(AgentStreamState& state, const nlohmann::json& value);

AgentReplyParts anthropic_agent_reply(AgentStreamState& state);
AgentReplyParts openai_agent_reply(AgentStreamState& state);
AgentReplyParts gemini_agent_reply(AgentStreamState& state);

// A non-negative integer at `pointer` of `value`, or nothing.
std::optional<std::uint64_t> json_u64_at(const nlohmann::json& value, std::string_view pointer);
// The string at `pointer` of `value`, or nothing.
std::optional<std::string> json_string_at(const nlohmann::json& value, std::string_view pointer);
// True when `text` holds a character other than white space.
bool has_visible_text(std::string_view text);

}  // namespace detail

}  // namespace zorvik::ai
