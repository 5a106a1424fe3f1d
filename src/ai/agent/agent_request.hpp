// The agent's request as the front end sends it with each turn: the whole conversation, the
// system text and the tools the model may call. Read from the command's `request` argument by
// the records' tables; each record may come as an object (unknown keys skipped) or as an array
// of its values in declaration order. A wrong type or a missing required member refuses the whole
// argument.
#pragma once

#include "ai/agent/chat_role.hpp"
#include "ai/agent/image_attachments.hpp"
#include "core/record.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::ai {

// A call the model made in an earlier turn.
struct ToolCall {
  std::string id;
  std::string name;
  nlohmann::json args;  // normally an object; anything else is sent back as an empty object

  // {id, name, args}: read from the request, written in the reply.
  static const core::record::Table& fields();
};

// The outcome of one tool call, carried out by the front end.
struct ToolResult {
  std::string id;  // the `id` of the call it answers
  std::string name;
  std::string content;
  bool is_error = false;

  // {id, name, content, isError?}.
  static const core::record::Table& fields();
};

struct AgentTool {
  std::string name;
  std::string description;
  nlohmann::json input_schema;  // passed to the provider unchanged

  // {name, description, inputSchema}.
  static const core::record::Table& fields();
};

struct AgentMessage {
  std::optional<ChatRole> role;  // none counts as the user everywhere
  std::string text;
  std::vector<ToolResult> tool_results;
  std::vector<std::string> images;  // file paths as sent
  std::vector<ToolCall> tool_calls;
  std::optional<nlohmann::json> raw;        // a provider's own form of an assistant turn
  std::optional<std::string> raw_provider;  // the provider id that produced `raw`
  // Never read from JSON: filled from `images` before the provider request is built.
  std::vector<LoadedImage> loaded_images;

  bool is_assistant() const { return role == ChatRole::assistant; }
  // {role?, text?, toolResults?, images?, toolCalls?, raw?, rawProvider?}.
  static const core::record::Table& fields();
};

struct AgentRequest {
  std::string system;
  std::vector<AgentMessage> messages;
  std::vector<AgentTool> tools;
  std::optional<std::uint32_t> max_tokens;

  // {system?, messages, tools?, maxTokens?}.
  static const core::record::Table& fields();
};

// Reads the `request` argument; the error is the reader's text, naming the member's place
// (such as "messages[0].text: invalid type: null, expected a string") or the record
// ("invalid type: sequence, expected struct AgentRequest").
std::expected<AgentRequest, std::string> decode_agent_request(const nlohmann::json& value);

// The message's `raw` when it was produced by exactly `provider_id` (bytes compared), else null.
const nlohmann::json* raw_for_provider(const AgentMessage& message, std::string_view provider_id);

}  // namespace zorvik::ai
