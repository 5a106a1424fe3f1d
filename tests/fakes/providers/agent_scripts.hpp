// Streamed agent turns as each provider writes them, for the provider fakes: Anthropic thinking
// and tool_use blocks whose input arrives in input_json_delta pieces, OpenAI reasoning and
// function_call items whose arguments arrive in deltas, and Gemini functionCall parts.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zorvik::fakes {

// One tool call of a scripted turn. `input_pieces` are sent in order and, joined, are the call's
// input JSON text (which may be cut short on purpose).
struct ScriptedToolCall {
  std::string id;
  std::string name;
  std::vector<std::string> input_pieces;
};

struct AnthropicToolTurn {
  std::string model = "claude-sonnet-5-5-20260101";
  std::string thinking{};  // a thinking block first, with a signature, when not empty
  std::string signature = "sig-ABC123";
  std::vector<std::string> text_deltas{};  // one text block when not empty
  std::vector<ScriptedToolCall> calls{};   // one tool_use block each
  std::string stop_reason = "tool_use";
  bool with_stop = true;  // the final message_stop
};

// The frames of the turn, each with its `event:` line.
std::vector<std::string> anthropic_tool_turn(const AnthropicToolTurn& turn);

struct OpenAiToolTurn {
  std::string model = "gpt-6.1-sol-2026-01-01";
  std::string encrypted_reasoning{};       // a reasoning item first, when not empty
  std::vector<std::string> text_deltas{};  // one message item when not empty
  std::vector<ScriptedToolCall> calls{};   // one function_call item each
  bool with_end = true;                    // the final response.completed
};

// The frames of the turn; `output_of` gives the `output` list that response.completed carries
// (and that the agent returns as `raw`).
std::vector<std::string> openai_tool_turn(const OpenAiToolTurn& turn);
nlohmann::json openai_tool_turn_output(const OpenAiToolTurn& turn);

struct GeminiToolTurn {
  std::vector<std::string> text_deltas;          // one chunk each
  std::vector<nlohmann::json> function_calls{};  // {"name":…,"args":…} and maybe "id", one chunk
  std::string finish_reason = "STOP";
};

// The frames of the turn ("data:" lines with CRLF ends, as the service writes them).
std::vector<std::string> gemini_tool_turn(const GeminiToolTurn& turn);

}  // namespace zorvik::fakes
