// The agent's wire format for Gemini's streamed generateContent. Gemini may give function calls
// without identifiers; the adapter names them "zv-<position>" and leaves such names out again
// when the calls and their results go back.
#include "ai/agent/agent_adapters.hpp"
#include "ai/agent/agent_turn.hpp"
#include "ai/llm/gemini_provider.hpp"
#include "aicore/ai_error.hpp"
#include "core/json.hpp"

namespace zorvik::ai {

namespace {

using nlohmann::json;

// gemini_agent_reply makes names with this prefix and is_generated_id recognises them, so both
// sides have to share the one constant. If they differed, a made-up name would go back to Gemini
// as if it were an identifier of its own.
constexpr std::string_view kGeneratedIdPrefix = "zv-";

bool is_generated_id(std::string_view id) {
  return id.starts_with(kGeneratedIdPrefix);
}

// The parts go in a fixed order: tool results, then pictures, then text. A message with none of
// these still gives a content entry, with an empty `parts` array.
json gemini_user_content(const AgentMessage& message) {
  json parts = json::array();
  for (const auto& result : message.tool_results) {
    json response;
    if (result.is_error) {
      response = {{"error", result.content}};
    } else {
      // A result that is itself JSON goes in as structure and anything else as a string: `{"n":2}`
      // becomes `{"result":{"n":2}}`, while `done` becomes `{"result":"done"}`. Error content is
      // not parsed and stays text.
      auto parsed = core::parse_json(result.content);
      response = {{"result", parsed ? std::move(*parsed) : json(result.content)}};
    }
    json function_response = {{"name", result.name}, {"response", std::move(response)}};
    // With a generated name the `id` member is left out, and `name` alone ties the result to its
    // call.
    if (!is_generated_id(result.id)) {
      function_response["id"] = result.id;
    }
    parts.push_back({{"functionResponse", std::move(function_response)}});
  }
  for (const auto& image : message.loaded_images) {
    parts.push_back({{"inlineData", {{"mimeType", image.media_type}, {"data", image.base64}}}});
  }
  if (detail::has_visible_text(message.text)) {
    parts.push_back({{"text", message.text}});
  }
  return {{"role", "user"}, {"parts", std::move(parts)}};
}

json gemini_assistant_content(const AgentMessage& message) {
  // Raw parts kept for Gemini are replayed as they were collected, so signatures and thought parts
  // survive. Rebuilding from the text and the calls is the fallback for a turn that has no such
  // parts.
  if (const json* raw = raw_for_provider(message, "gemini")) {
    return {{"role", "model"}, {"parts", *raw}};
  }
  json parts = json::array();
  if (detail::has_visible_text(message.text)) {
    parts.push_back({{"text", message.text}});
  }
  for (const auto& call : message.tool_calls) {
    // `args` has to be an object here, so arguments of another kind are sent as `{}`.
    json function_call = {{"name", call.name},
                          {"args", call.args.is_object() ? call.args : json::object()}};
    if (!is_generated_id(call.id)) {
      function_call["id"] = call.id;
    }
    parts.push_back({{"functionCall", std::move(function_call)}});
  }
  return {{"role", "model"}, {"parts", std::move(parts)}};
}

// Tests only that `text` is present, not that it is a string, so the caller checks the type before
// joining. Any `thought` member, even a false one, keeps a part from counting as plain.
bool is_plain_text_part(const json& part) {
  return part.is_object() && part.contains("text") && !part.contains("thought");
}

// Collects one streamed part and answers the visible text it adds.
std::string collect_part(AgentStreamState& state, const json& part) {
  // The part's serialised size is put to the state first. When `collect` answers false the part is
  // neither kept for replay nor shown.
  if (!state.collect(part.dump().size())) {
    return {};
  }
  if (!part.is_object()) {
    state.blocks.push_back(part);
    return {};
  }
  const auto text = part.find("text");
  const auto thought = part.find("thought");
  const bool text_is_string = text != part.end() && text->is_string();
  if (text_is_string && thought == part.end() && !part.contains("thoughtSignature")) {
    // A plain text part merges into a plain text part collected just before it.
    const std::string piece = text->get<std::string>();
    if (!state.blocks.empty() && is_plain_text_part(state.blocks.back())) {
      // With `{"text":"Hel"}` last in the blocks, a new part `{"text":"lo"}` turns it into
      // `{"text":"Hello"}`, and the answer is just "lo", the piece not yet shown. A last `text`
      // that is not a string counts as empty.
      json& last = state.blocks.back();
      const std::string current = last["text"].is_string() ? last["text"].get<std::string>() : "";
      last["text"] = current + piece;
    } else {
      state.blocks.push_back({{"text", piece}});
    }
    return piece;
  }
  // Thoughts and parts without string text, function calls among them, are kept for the replay and
  // for gemini_agent_reply, but add nothing visible.
  if ((thought != part.end() && *thought == true) || !text_is_string) {
    state.blocks.push_back(part);
    return {};
  }
  // Text with a signature, or with a `thought` that is not true: shown, and kept as it came.
  state.blocks.push_back(part);
  return text->get<std::string>();
}

}  // namespace

// Answers the refusal text for a name with a character outside ASCII letters, digits, '-', '.' and
// '_', or nullopt when there is none. "gemini-2.5-pro" passes; "models/x" is refused for its
// slash.
std::optional<std::string> gemini_model_name_fault(std::string_view model) {
  for (const char ch : model) {
    const bool allowed = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                         (ch >= '0' && ch <= '9') || ch == '-' || ch == '.' || ch == '_';
    if (!allowed) {
      return std::string(aicore::texts::kInvalidGeminiModel);
    }
  }
  return std::nullopt;
}

// Each message becomes one entry of `contents`, in order. System text and tools are added only
// when there are some, so a plain request has just `contents` and `generationConfig`. The model
// name is not part of this body.
json gemini_agent_body(const AgentRequest& request) {
  json contents = json::array();
  for (const auto& message : request.messages) {
    contents.push_back(message.is_assistant() ? gemini_assistant_content(message)
                                              : gemini_user_content(message));
  }
  json body = {
      {"contents", std::move(contents)},
      {"generationConfig", {{"maxOutputTokens", agent_output_token_limit(request.max_tokens)}}}};
  if (detail::has_visible_text(request.system)) {
    body["systemInstruction"] = {{"parts", json::array({{{"text", request.system}}})}};
  }
  if (!request.tools.empty()) {
    json declarations = json::array();
    for (const auto& tool : request.tools) {
      declarations.push_back({{"name", tool.name},
                              {"description", tool.description},
                              {"parametersJsonSchema", tool.input_schema}});
    }
    // One tool entry carries all the declarations, rather than one entry per function.
    body["tools"] = json::array({{{"functionDeclarations", std::move(declarations)}}});
  }
  return body;
}

namespace detail {

// Folds one streamed chunk into the state and answers the visible text it added, or nullopt when
// it added none. Counts and the model name replace earlier values, so the last chunk that carries
// them wins.
std::optional<std::string> gemini_agent_event(AgentStreamState& state, const json& value) {
  // A blocked prompt ends the turn at once; nothing else in this chunk is read.
  if (value.contains(json::json_pointer("/promptFeedback/blockReason"))) {
    state.refused = true;
    state.done = true;
    return std::nullopt;
  }
  if (auto model = json_string_at(value, "/modelVersion")) {
    state.model = std::move(model);
  }
  if (auto prompt = json_u64_at(value, "/usageMetadata/promptTokenCount")) {
    state.input_tokens = prompt;
  }
  // Thinking tokens are counted as output: 120 candidate tokens and 300 thought tokens give 420,
  // and a missing thought count adds 0. A chunk without a candidate count leaves the earlier total
  // alone.
  if (auto candidates = json_u64_at(value, "/usageMetadata/candidatesTokenCount")) {
    state.output_tokens =
        *candidates + json_u64_at(value, "/usageMetadata/thoughtsTokenCount").value_or(0);
  }
  const json::json_pointer first("/candidates/0");
  if (!value.contains(first)) {
    return std::nullopt;
  }
  const json& candidate = value.at(first);
  // The finish reason is handled before the parts and does not return, so text that arrives in the
  // same chunk as the reason is still collected below.
  if (auto reason = json_string_at(candidate, "/finishReason")) {
    state.done = true;
    if (is_gemini_refusal_reason(*reason)) {
      state.refused = true;
    }
    state.truncated = *reason == "MAX_TOKENS";
    state.stop_reason = std::move(reason);
  }
  std::string delta;
  const json::json_pointer parts_at("/content/parts");
  if (candidate.contains(parts_at) && candidate.at(parts_at).is_array()) {
    for (const auto& part : candidate.at(parts_at)) {
      delta += collect_part(state, part);
    }
  }
  if (delta.empty()) {
    return std::nullopt;
  }
  return delta;
}

// Builds the finished reply from the collected blocks. It moves the blocks out of the state, so it
// is meant to run once, after the last event.
AgentReplyParts gemini_agent_reply(AgentStreamState& state) {
  AgentReplyParts parts;
  for (std::size_t i = 0; i < state.blocks.size(); ++i) {
    const json& part = state.blocks[i];
    if (!part.is_object() || !part.contains("functionCall")) {
      continue;
    }
    const json& call = part["functionCall"];
    ToolCall tool_call;
    // The position counts every block, not just the calls: for blocks of text, call, call without
    // identifiers the names are "zv-1" and "zv-2". That keeps them distinct within a reply.
    tool_call.id =
        json_string_at(call, "/id").value_or(std::string(kGeneratedIdPrefix) + std::to_string(i));
    tool_call.name = json_string_at(call, "/name").value_or("");
    const json::json_pointer args_at("/args");
    tool_call.args = call.is_object() && call.contains(args_at) && call.at(args_at).is_object()
                         ? call.at(args_at)
                         : json::object();
    parts.tool_calls.push_back(std::move(tool_call));
  }
  // The loop above reads the blocks by reference, so they can be moved only after it.
  parts.raw = json(std::move(state.blocks));
  parts.text = state.text;
  return parts;
}

}  // namespace detail

}  // namespace zorvik::ai
