// The agent's wire format for Anthropic's Messages API: the request body, the stream's events
// and the reply. Content blocks are rebuilt in full while streaming, thinking blocks and their
// signatures included, because the caller sends them back unchanged on the next turn.
#include "ai/agent/agent_adapters.hpp"
#include "ai/agent/agent_turn.hpp"

#include "core/app_error.hpp"
#include "core/json.hpp"

#include <array>

namespace zorvik::ai {

namespace {

using nlohmann::json;

constexpr std::array<std::string_view, 8> kEffortModelPrefixes = {
    "claude-opus-5",   "claude-sonnet-5", "claude-fable-5",  "claude-haiku-5",
    "claude-opus-4-8", "claude-opus-4-7", "claude-opus-4-6", "claude-sonnet-4-6",
};

json object_or_empty(const json& value) {
  return value.is_object() ? value : json::object();
}

json user_content(const AgentMessage& message) {
  json content = json::array();
  for (const auto& result : message.tool_results) {
    content.push_back({{"type", "tool_result"},
                       {"tool_use_id", result.id},
                       {"content", result.content},
                       {"is_error", result.is_error}});
  }
  for (const auto& image : message.loaded_images) {
    content.push_back(
        {{"type", "image"},
         {"source",
          {{"type", "base64"}, {"media_type", image.media_type}, {"data", image.base64}}}});
  }
  if (detail::has_visible_text(message.text)) {
    content.push_back({{"type", "text"}, {"text", message.text}});
  }
  return content;
}

json assistant_content(const AgentMessage& message) {
  json content = json::array();
  if (detail::has_visible_text(message.text)) {
    content.push_back({{"type", "text"}, {"text", message.text}});
  }
  for (const auto& call : message.tool_calls) {
    content.push_back({{"type", "tool_use"},
                       {"id", call.id},
                       {"name", call.name},
                       {"input", object_or_empty(call.args)}});
  }
  return content;
}

// The event's block index: a non-negative integer, else 0.
std::size_t block_index(const json& value) {
  if (value.is_object()) {
    if (const auto it = value.find("index"); it != value.end()) {
      if (it->is_number_unsigned()) {
        return it->get<std::size_t>();
      }
      if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
        return static_cast<std::size_t>(it->get<std::int64_t>());
      }
    }
  }
  return 0;
}

std::string string_member(const json& object, std::string_view key) {
  if (object.is_object()) {
    if (const auto it = object.find(key); it != object.end() && it->is_string()) {
      return it->get<std::string>();
    }
  }
  return {};
}

// Appends `piece` to the string member `key` of `block` (a null block becomes an object). A
// block that is some other value is left alone; the provider always starts blocks as objects.
bool append_to_member(AgentStreamState& state, json& block, std::string_view key,
                      const std::string& piece) {
  if (block.is_null()) {
    block = json::object();
  }
  if (!block.is_object()) {
    return false;
  }
  if (!state.collect(piece.size())) {
    return false;
  }
  block[std::string(key)] = string_member(block, key) + piece;
  return true;
}

void on_block_start(AgentStreamState& state, const json& value, std::size_t index) {
  if (index >= state.blocks.size()) {
    // Each new slot costs memory even while empty, so it counts against the cap.
    const std::size_t added = index + 1 - state.blocks.size();
    if (added > state.max_collected_bytes / sizeof(json) ||
        !state.collect(added * (sizeof(json) + sizeof(std::string)))) {
      state.overflowed = true;
      return;
    }
    state.blocks.resize(index + 1);
  }
  if (state.tool_inputs.size() < state.blocks.size()) {
    state.tool_inputs.resize(state.blocks.size());
  }
  const auto block = value.find("content_block");
  if (block == value.end()) {
    state.blocks[index] = nullptr;
    return;
  }
  if (!state.collect(block->dump().size())) {
    return;
  }
  state.blocks[index] = *block;
}

std::optional<std::string> on_block_delta(AgentStreamState& state, const json& value,
                                          std::size_t index) {
  if (index >= state.blocks.size()) {
    return std::nullopt;
  }
  const auto delta = value.find("delta");
  if (delta == value.end() || !delta->is_object()) {
    return std::nullopt;
  }
  json& block = state.blocks[index];
  const std::string delta_type = string_member(*delta, "type");
  if (delta_type == "text_delta") {
    std::string piece = string_member(*delta, "text");
    if (!append_to_member(state, block, "text", piece)) {
      return std::nullopt;
    }
    return piece;
  }
  if (delta_type == "thinking_delta") {
    append_to_member(state, block, "thinking", string_member(*delta, "thinking"));
  } else if (delta_type == "signature_delta") {
    append_to_member(state, block, "signature", string_member(*delta, "signature"));
  } else if (delta_type == "input_json_delta" && index < state.tool_inputs.size()) {
    const std::string piece = string_member(*delta, "partial_json");
    if (state.collect(piece.size())) {
      state.tool_inputs[index] += piece;
    }
  }
  return std::nullopt;
}

void on_block_stop(AgentStreamState& state, std::size_t index) {
  if (index >= state.blocks.size()) {
    return;
  }
  json& block = state.blocks[index];
  if (!block.is_object() || string_member(block, "type") != "tool_use") {
    return;
  }
  const std::string input =
      index < state.tool_inputs.size() ? core::trim_unicode(state.tool_inputs[index]) : "";
  if (input.empty()) {
    return;
  }
  auto parsed = core::parse_json(input);
  if (parsed && parsed->is_object()) {
    block["input"] = std::move(*parsed);
  } else {
    // Input that broke off or is not an object: the caller hears of it through the call's
    // `__invalid_json` argument, and the block goes back with an empty input.
    block["input"] = json::object();
    block["__invalid"] = input;
  }
}

}  // namespace

json anthropic_agent_body(const AgentRequest& request, std::string_view model) {
  json messages = json::array();
  for (const auto& message : request.messages) {
    if (message.is_assistant()) {
      if (const json* raw = raw_for_provider(message, "anthropic")) {
        messages.push_back({{"role", "assistant"}, {"content", *raw}});
      } else {
        messages.push_back({{"role", "assistant"}, {"content", assistant_content(message)}});
      }
    } else {
      messages.push_back({{"role", "user"}, {"content", user_content(message)}});
    }
  }
  json body = {{"model", model},
               {"max_tokens", agent_output_token_limit(request.max_tokens)},
               {"messages", std::move(messages)},
               {"stream", true}};
  if (detail::has_visible_text(request.system)) {
    body["system"] = request.system;
  }
  if (!request.tools.empty()) {
    json tools = json::array();
    for (const auto& tool : request.tools) {
      tools.push_back({{"name", tool.name},
                       {"description", tool.description},
                       {"input_schema", tool.input_schema}});
    }
    body["tools"] = std::move(tools);
  }
  for (const auto prefix : kEffortModelPrefixes) {
    if (model.starts_with(prefix)) {
      body["output_config"] = {{"effort", "medium"}};
      break;
    }
  }
  return body;
}

namespace detail {

std::optional<std::string> anthropic_agent_event(AgentStreamState& state, std::string_view type,
                                                 const json& value) {
  if (type == "message_start") {
    state.model = json_string_at(value, "/message/model");
    state.input_tokens = json_u64_at(value, "/message/usage/input_tokens");
  } else if (type == "message_delta") {
    if (auto stop = json_string_at(value, "/delta/stop_reason")) {
      state.stop_reason = std::move(stop);
    }
    if (auto tokens = json_u64_at(value, "/usage/output_tokens")) {
      state.output_tokens = tokens;
    }
  } else if (type == "message_stop") {
    state.done = true;
  } else if (type == "error") {
    state.error =
        classify_agent_provider_error_code(json_string_at(value, "/error/type").value_or(""));
  } else if (value.is_object()) {
    const std::size_t index = block_index(value);
    if (type == "content_block_start") {
      on_block_start(state, value, index);
    } else if (type == "content_block_delta") {
      return on_block_delta(state, value, index);
    } else if (type == "content_block_stop") {
      on_block_stop(state, index);
    }
  }
  return std::nullopt;
}

AgentReplyParts anthropic_agent_reply(AgentStreamState& state) {
  AgentReplyParts parts;
  for (auto& block : state.blocks) {
    if (block.is_null()) {
      continue;
    }
    const std::string type = string_member(block, "type");
    if (type == "text") {
      const auto text = block.find("text");
      if (text == block.end() || !text->is_string() ||
          text->get_ref<const std::string&>().empty()) {
        continue;
      }
    } else if (type == "tool_use") {
      ToolCall call;
      call.id = string_member(block, "id");
      call.name = string_member(block, "name");
      const auto input = block.find("input");
      const bool input_is_object = input != block.end() && input->is_object();
      if (const auto invalid = block.find("__invalid"); invalid != block.end()) {
        call.args = {{"__invalid_json", *invalid}};
        block.erase("__invalid");
      } else {
        call.args = input_is_object ? *input : json::object();
      }
      if (!input_is_object) {
        block["input"] = json::object();
      }
      parts.tool_calls.push_back(std::move(call));
    }
    parts.raw.push_back(std::move(block));
  }
  parts.text = state.text;
  return parts;
}

}  // namespace detail

}  // namespace zorvik::ai
