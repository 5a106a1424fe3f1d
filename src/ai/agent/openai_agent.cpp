// The agent's wire format for OpenAI's Responses API. The request asks OpenAI to keep nothing
// (`store` false); the turn's output items, encrypted reasoning included, come back as `raw`
// and are replayed unchanged on the next turn.
#include "ai/agent/agent_adapters.hpp"
#include "ai/agent/agent_turn.hpp"

#include "core/app_error.hpp"
#include "core/json.hpp"

#include <array>

namespace zorvik::ai {

namespace {

using nlohmann::json;

// Matched as prefixes, so "o3" also covers "o3-mini", while "gpt-4o" matches none.
// openai_agent_body asks for reasoning only when a model matches.
constexpr std::array<std::string_view, 5> kReasoningPrefixes = {"gpt-6", "gpt-5", "o3", "o4", "o1"};

// Appends one assistant turn to the flat `input` list, where text and calls are separate items and
// not parts of one message.
void append_assistant_items(const AgentMessage& message, json& input) {
  // Raw output is replayed item by item, because pushing the array whole would nest a list inside
  // `input`. Raw output that is not an array falls through to the rebuilding below.
  if (const json* raw = raw_for_provider(message, "openai"); raw != nullptr && raw->is_array()) {
    for (const auto& item : *raw) {
      input.push_back(item);
    }
    return;
  }
  if (detail::has_visible_text(message.text)) {
    input.push_back({{"role", "assistant"}, {"content", message.text}});
  }
  for (const auto& call : message.tool_calls) {
    // The API takes the arguments as JSON text, not as an object, hence the `dump`; arguments that
    // are not an object are sent as "{}".
    input.push_back({{"type", "function_call"},
                     {"call_id", call.id},
                     {"name", call.name},
                     {"arguments", call.args.is_object() ? call.args.dump() : "{}"}});
  }
}

// Tool results become items of their own, placed before the user message and tied to their calls
// by `call_id`.
void append_user_items(const AgentMessage& message, json& input) {
  for (const auto& result : message.tool_results) {
    input.push_back(
        {{"type", "function_call_output"}, {"call_id", result.id}, {"output", result.content}});
  }
  const bool has_text = detail::has_visible_text(message.text);
  // A turn that only answers tool calls ends here, so no user message with empty content is sent.
  if (!has_text && message.loaded_images.empty()) {
    return;
  }
  json content = json::array();
  for (const auto& image : message.loaded_images) {
    content.push_back({{"type", "input_image"},
                       {"image_url", "data:" + image.media_type + ";base64," + image.base64},
                       {"detail", "low"}});
  }
  if (has_text) {
    content.push_back({{"type", "input_text"}, {"text", message.text}});
  }
  input.push_back({{"role", "user"}, {"content", std::move(content)}});
}

// The error code of an "error" event: the first of `code`, "/error/code" and "/error/type" that
// exists; "server_error" when that one is not a string or none exists.
std::string error_event_code(const json& value) {
  const json* found = nullptr;
  if (value.is_object()) {
    if (const auto it = value.find("code"); it != value.end()) {
      found = &*it;
    }
  }
  for (const char* pointer : {"/error/code", "/error/type"}) {
    if (found == nullptr && value.contains(json::json_pointer(pointer))) {
      found = &value.at(json::json_pointer(pointer));
    }
  }
  if (found == nullptr || !found->is_string()) {
    return "server_error";
  }
  return found->get<std::string>();
}

// Takes over the final response object, for both the completed and the incomplete event. `done` is
// set before anything is examined, so an event without a `response` still ends the turn.
void on_response_end(AgentStreamState& state, std::string_view type, const json& value,
                     std::size_t data_bytes) {
  state.done = true;
  const auto response_it = value.is_object() ? value.find("response") : value.end();
  if (!value.is_object() || response_it == value.end()) {
    return;
  }
  const json& response = *response_it;
  // Cleared first, so that a missing `output`, or one that `collect` turns down, leaves no older
  // output behind. The size counted is that of the whole event's data.
  state.output.reset();
  if (response.is_object()) {
    if (const auto output = response.find("output"); output != response.end()) {
      if (state.collect(data_bytes)) {
        state.output = *output;
      }
    }
  }
  if (auto model = detail::json_string_at(response, "/model")) {
    state.model = std::move(model);
  }
  // These are assigned even when the lookup finds nothing, so a response without usage leaves both
  // counts unset.
  state.input_tokens = detail::json_u64_at(response, "/usage/input_tokens");
  state.output_tokens = detail::json_u64_at(response, "/usage/output_tokens");
  const auto reason = detail::json_string_at(response, "/incomplete_details/reason");
  state.stop_reason = reason ? reason : detail::json_string_at(response, "/status");
  // An incomplete response with no reason counts as truncated, as does one that gives
  // "max_output_tokens". Another reason, such as "content_filter", does not, and a completed
  // response never does.
  state.truncated = type == "response.incomplete" && (!reason || *reason == "max_output_tokens");
}

// Reads one `function_call` item. Missing or blank arguments mean a call without arguments and
// become `{}`.
ToolCall function_call_of(const json& item) {
  ToolCall call;
  call.id = detail::json_string_at(item, "/call_id").value_or("");
  call.name = detail::json_string_at(item, "/name").value_or("");
  const std::string arguments = detail::json_string_at(item, "/arguments").value_or("{}");
  std::string trimmed = core::trim_unicode(arguments);
  if (trimmed.empty()) {
    trimmed = "{}";
  }
  auto parsed = core::parse_json(trimmed);
  if (parsed && parsed->is_object()) {
    call.args = std::move(*parsed);
  } else {
    // Text that is not JSON, or is JSON but no object, such as `[1]`, is kept under a marker key
    // instead of failing the turn. The untrimmed text is stored, so what the model wrote can still
    // be seen.
    call.args = {{"__invalid_json", arguments}};
  }
  return call;
}

}  // namespace

// Assistant and user messages may each add several items, or none, so `input` need not have as
// many entries as there are messages.
json openai_agent_body(const AgentRequest& request, std::string_view model) {
  json input = json::array();
  for (const auto& message : request.messages) {
    if (message.is_assistant()) {
      append_assistant_items(message, input);
    } else {
      append_user_items(message, input);
    }
  }
  json body = {{"model", model},
               {"input", std::move(input)},
               {"max_output_tokens", agent_output_token_limit(request.max_tokens)},
               {"store", false},
               {"stream", true}};
  if (detail::has_visible_text(request.system)) {
    body["instructions"] = request.system;
  }
  if (!request.tools.empty()) {
    json tools = json::array();
    for (const auto& tool : request.tools) {
      // `strict` is off, so the tools' schemas need not meet the extra demands of OpenAI's strict
      // mode.
      tools.push_back({{"type", "function"},
                       {"name", tool.name},
                       {"description", tool.description},
                       {"parameters", tool.input_schema},
                       {"strict", false}});
    }
    body["tools"] = std::move(tools);
  }
  for (const auto prefix : kReasoningPrefixes) {
    if (model.starts_with(prefix)) {
      // With `store` false OpenAI keeps no reasoning between turns, so it has to come back
      // encrypted in the output for the next request to replay it.
      body["include"] = json::array({"reasoning.encrypted_content"});
      body["reasoning"] = {{"effort", "medium"}};
      break;
    }
  }
  return body;
}

namespace detail {

// Folds one event into the state by its type and answers text only for an output text delta;
// unknown types change nothing. Function calls are not gathered from their deltas, since
// openai_agent_reply reads them whole from the final output.
std::optional<std::string> openai_agent_event(AgentStreamState& state, std::string_view type,
                                              const json& value, std::size_t data_bytes) {
  if (type == "error") {
    state.error = classify_agent_provider_error_code(error_event_code(value));
  } else if (type == "response.failed") {
    state.error = classify_agent_provider_error_code(
        json_string_at(value, "/response/error/code").value_or("server_error"));
  } else if (type == "response.created" || type == "response.in_progress") {
    if (auto model = json_string_at(value, "/response/model")) {
      state.model = std::move(model);
    }
  } else if (type == "response.completed" || type == "response.incomplete") {
    on_response_end(state, type, value, data_bytes);
  } else if (type == "response.refusal.delta" || type == "response.refusal.done") {
    // A refusal is only noted; its wording is not passed on as visible text.
    state.refused = true;
  } else if (type == "response.output_text.delta") {
    return json_string_at(value, "/delta");
  }
  return std::nullopt;
}

// Builds the reply from the final output, which it moves out of the state, so it is meant to run
// once, after the last event. Without any output, `raw` is an empty array.
AgentReplyParts openai_agent_reply(AgentStreamState& state) {
  AgentReplyParts parts;
  parts.raw = state.output ? std::move(*state.output) : json::array();
  parts.text = state.text;
  if (!parts.raw.is_array()) {
    return parts;
  }
  // Decided once, before the loop. Testing `parts.text` inside it would stop after the first piece
  // of text and lose the rest. Text already streamed takes precedence, so nothing is added twice.
  const bool gather_text = parts.text.empty();
  for (const auto& item : parts.raw) {
    if (!item.is_object()) {
      continue;
    }
    const auto type = json_string_at(item, "/type");
    if (type == "function_call") {
      parts.tool_calls.push_back(function_call_of(item));
    } else if (type == "message" && gather_text) {
      const auto content = item.find("content");
      if (content == item.end() || !content->is_array()) {
        continue;
      }
      for (const auto& part : *content) {
        if (json_string_at(part, "/type") == "output_text") {
          parts.text += json_string_at(part, "/text").value_or("");
        }
      }
    }
  }
  return parts;
}

}  // namespace detail

}  // namespace zorvik::ai
