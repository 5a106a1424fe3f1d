/*
 * Runs a streamed model call: it opens the HTTP reply, feeds each server-sent event into a
 * StreamState and turns the final state into an LlmResult. stream_provider_call drives this for a
 * provider, while relayed streams enter through the parse_sse_event overload that owns its body.
 * The per-format apply functions mostly just record what they see; finish_stream_result decides
 * between answer, refusal and error, so it must run after the last event. An error the provider
 * reports inside the stream waits in pending_error until then, whereas an answer over the size
 * limit fails at once.
 */
#include "ai/llm/stream_call.hpp"

#include "ai/llm/gemini_provider.hpp"
#include "ai/llm/openai_provider.hpp"
#include "core/ascii_text.hpp"
#include "core/json.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::ai {

namespace {

using nlohmann::json;
using Type = aicore::AiErrorKind::Type;

// Appends a non-empty piece to the answer and hands it on.
aicore::AiKindResult<void> append_text(StreamState& state, std::string_view text,
                                       const OnDelta& on_delta) {
  if (text.empty()) {
    return {};
  }
  // Checked before anything is stored, so a piece that would pass the limit is neither kept nor
  // handed on. With a limit of 10 and 8 bytes held, a piece of 2 fits and a piece of 3 fails as a
  // decode error.
  if (state.text.size() + text.size() > state.max_answer_bytes) {
    return std::unexpected(aicore::AiErrorKind::of(Type::decode));
  }
  state.text.append(text);
  if (on_delta) {
    on_delta(text);
  }
  return {};
}

// Does not stop the reading by itself. A later error replaces an earlier one, and
// finish_stream_result looks at it before anything else.
void record_error(StreamState& state, std::string_view code) {
  state.pending_error = classify_llm_stream_error_code(code);
}

// The facts arrive spread over several events: model and input tokens in message_start, stop
// reason and output tokens in message_delta. Only message_stop marks the stream as done. Unknown
// event types are ignored.
aicore::AiKindResult<void> apply_anthropic(StreamState& state, std::string_view type,
                                           const json& data, const OnDelta& on_delta) {
  if (type == "error") {
    record_error(state, json_text_at(data, "/error/type").value_or(""));
  } else if (type == "message_stop") {
    state.done = true;
  } else if (type == "message_start") {
    state.model = json_text_at(data, "/message/model");
    state.input_tokens = json_u64_at(data, "/message/usage/input_tokens");
  } else if (type == "message_delta") {
    // Fields are overwritten only when present, so a later message_delta without a stop reason
    // keeps the earlier one.
    if (auto reason = json_text_at(data, "/delta/stop_reason")) {
      state.stop_reason = std::move(reason);
    }
    if (auto tokens = json_u64_at(data, "/usage/output_tokens")) {
      state.output_tokens = tokens;
    }
  } else if (type == "content_block_delta") {
    // Other kinds of delta are not answer text and are dropped here.
    if (json_text_at(data, "/delta/type") == "text_delta") {
      if (auto text = json_text_at(data, "/delta/text")) {
        return append_text(state, *text, on_delta);
      }
    }
  }
  return {};
}

aicore::AiKindResult<void> apply_openai(StreamState& state, std::string_view type, const json& data,
                                        const OnDelta& on_delta) {
  if (type == "error") {
    std::string code = "server_error";
    // The first of these places that exists ends the search. If it holds no string, or none
    // exists, the code stays "server_error", which is classified as provider_error(529).
    for (const char* pointer : {"/code", "/error/code", "/error/type"}) {
      const json::json_pointer at(pointer);
      if (data.is_object() && data.contains(at)) {
        const auto& found = data.at(at);
        code = found.is_string() ? found.get<std::string>() : "server_error";
        break;
      }
    }
    record_error(state, code);
  } else if (type == "response.failed") {
    record_error(state, json_text_at(data, "/response/error/code").value_or("server_error"));
  } else if (type == "response.created" || type == "response.in_progress") {
    if (auto model = json_text_at(data, "/response/model")) {
      state.model = std::move(model);
    }
  } else if (type == "response.completed" || type == "response.incomplete") {
    // The closing event carries the whole response object, which goes through the same reader as a
    // one-shot reply. If that reader fails, for example on a refusal without text, its error
    // becomes the pending error of the stream.
    state.done = true;
    if (data.is_object() && data.contains("response")) {
      auto result = parse_openai_response(data["response"].dump(), "");
      if (result) {
        state.complete_result = std::move(*result);
      } else {
        state.pending_error = std::move(result.error());
      }
    }
  } else if (type == "response.refusal.delta" || type == "response.refusal.done") {
    // Only a mark: finish_stream_result ignores it when some answer text has arrived.
    state.refused = true;
  } else if (type == "response.output_text.delta") {
    if (data.is_object()) {
      if (const auto delta = data.find("delta"); delta != data.end() && delta->is_string()) {
        return append_text(state, delta->get_ref<const std::string&>(), on_delta);
      }
    }
  }
  return {};
}

// Works from the data alone, without an event type. A blocked prompt ends the answer at once;
// otherwise each chunk may bring model, token counts, a finish reason and text, with later values
// replacing earlier ones.
aicore::AiKindResult<void> apply_gemini(StreamState& state, const json& data,
                                        const OnDelta& on_delta) {
  if (data.contains(json::json_pointer("/promptFeedback/blockReason"))) {
    state.refused = true;
    state.done = true;
    return {};
  }
  if (auto model = json_text_at(data, "/modelVersion")) {
    state.model = std::move(model);
  }
  if (auto tokens = json_u64_at(data, "/usageMetadata/promptTokenCount")) {
    state.input_tokens = tokens;
  }
  if (auto tokens = json_u64_at(data, "/usageMetadata/candidatesTokenCount")) {
    state.output_tokens = tokens;
  }
  const json::json_pointer first("/candidates/0");
  if (!data.contains(first)) {
    return {};
  }
  const json& candidate = data.at(first);
  if (candidate.is_object()) {
    if (auto reason = json_text_at(candidate, "/finishReason")) {
      state.done = true;
      // The flags are only ever switched on, so a later chunk with another finish reason cannot
      // clear a refusal or a truncation.
      state.refused |= is_gemini_refusal_reason(*reason);
      state.truncated |= *reason == "MAX_TOKENS";
      state.stop_reason = std::move(reason);
    }
  }
  const json::json_pointer parts_at("/content/parts");
  if (candidate.contains(parts_at) && candidate.at(parts_at).is_array()) {
    // The parts of one chunk are joined first, so on_delta is called at most once per event.
    std::string text;
    for (const auto& part : candidate.at(parts_at)) {
      append_gemini_part_text(part, text);
    }
    return append_text(state, text, on_delta);
  }
  return {};
}

}  // namespace

StreamState stream_state_new(StreamFormat format, std::string provider_label) {
  StreamState state;
  state.format = format;
  state.provider = std::move(provider_label);
  return state;
}

aicore::AiKindResult<void> apply_stream_event(StreamState& state, const SseEvent& event,
                                              const OnDelta& on_delta) {
  const std::string_view data_text = core::trim_ascii_space(event.data);
  // "[DONE]" does not set state.done; the end must come from the format's own closing event. Data
  // that is not valid JSON is likewise passed over without failing the call.
  if (data_text.empty() || data_text == "[DONE]") {
    return {};
  }
  const auto parsed = core::parse_json(data_text);
  if (!parsed) {
    return {};
  }
  const json& data = *parsed;
  std::string type;
  // The name on the SSE event line wins over the "type" field inside the data, which serves only
  // when no name was sent.
  if (event.name) {
    type = *event.name;
  } else if (data.is_object()) {
    if (const auto found = data.find("type"); found != data.end() && found->is_string()) {
      type = found->get<std::string>();
    }
  }
  // Handled ahead of the format switch, so the relay's usage figures are picked up whichever
  // provider format the stream carries.
  if (type == "rorov.usage") {
    state.charged_mc = json_u64_at(data, "/chargedMc");
    state.budget_left_mc = json_u64_at(data, "/budgetLeftMc");
    return {};
  }
  switch (state.format) {
    case StreamFormat::anthropic:
      return apply_anthropic(state, type, data, on_delta);
    case StreamFormat::openai_responses:
      return apply_openai(state, type, data, on_delta);
    case StreamFormat::gemini:
      return apply_gemini(state, data, on_delta);
    case StreamFormat::none:
      break;
  }
  return {};
}

aicore::AiKindResult<void> parse_sse_event(aicore::ReplyBody& body, StreamState& state,
                                           const OnDelta& on_delta, SseDecoder decoder) {
  return sse_read_body(
      body, [&](const SseEvent& event) { return apply_stream_event(state, event, on_delta); },
      std::move(decoder));
}

// Takes ownership of the body and keeps its reader alive for exactly this one pass.
aicore::AiKindResult<void> parse_sse_event(std::unique_ptr<core::http::ServiceBody> body,
                                           StreamState& state, const OnDelta& on_delta) {
  aicore::ReplyBody reader(std::move(body));
  return parse_sse_event(reader, state, on_delta);
}

// The order of the checks sets which failure is reported: a provider error first, then a refusal,
// then a missing end. A stream that delivered "Hel" and closed without its final event gives
// stream_cut, not a short answer.
aicore::AiKindResult<LlmResult> finish_stream_result(StreamState state) {
  if (state.pending_error) {
    return std::unexpected(std::move(*state.pending_error));
  }
  // Anthropic's "refusal" stop reason fails the call even after text was streamed; the refused
  // flag of the other formats counts only when no text arrived.
  const bool refused =
      (state.format == StreamFormat::anthropic && state.stop_reason == "refusal") ||
      (state.refused && state.text.empty());
  if (refused) {
    return std::unexpected(aicore::AiErrorKind::of(Type::refused));
  }
  if (!state.done) {
    return std::unexpected(aicore::AiErrorKind::of(Type::stream_cut));
  }
  LlmResult result;
  if (!state.complete_result) {
    result.text = std::move(state.text);
    result.model = state.model.value_or("");
    result.input_tokens = state.input_tokens;
    result.output_tokens = state.output_tokens;
    result.truncated = state.truncated || (state.format == StreamFormat::anthropic &&
                                           state.stop_reason == "max_tokens");
    result.stop_reason = std::move(state.stop_reason);
  } else {
    // The final response object is preferred over the gathered pieces, which fill in only an empty
    // text or model. Token counts, stop reason and truncation come from the object alone.
    LlmResult& complete = *state.complete_result;
    result.text = complete.text.empty() ? std::move(state.text) : std::move(complete.text);
    result.model = complete.model.empty() ? state.model.value_or("") : std::move(complete.model);
    result.input_tokens = complete.input_tokens;
    result.output_tokens = complete.output_tokens;
    result.stop_reason = std::move(complete.stop_reason);
    result.truncated = complete.truncated;
  }
  // The label given to stream_state_new replaces the provider name set by the reply reader, so a
  // relayed OpenAI stream reports "rorov" rather than "openai".
  result.provider = std::move(state.provider);
  result.charged_mc = state.charged_mc;
  result.budget_left_mc = state.budget_left_mc;
  return result;
}

// Matches lower-cased substrings, and the first matching group wins, so the order matters: a code
// containing both "server" and "not_found" gives provider_error(529). "rate_limit_error" gives
// rate_limited, and an empty or unknown code gives provider_error(500).
aicore::AiErrorKind classify_llm_stream_error_code(std::string_view code) {
  const std::string lower = core::ascii_lower(code);
  const auto has = [&](std::string_view piece) { return lower.find(piece) != std::string::npos; };
  if (has("overloaded") || has("server") || has("api_error")) {
    return aicore::AiErrorKind::provider_error(529);
  }
  if (has("insufficient_quota") || has("billing") || has("credit")) {
    return aicore::AiErrorKind::of(Type::out_of_credit);
  }
  if (has("rate_limit")) {
    return aicore::AiErrorKind::of(Type::rate_limited);
  }
  if (has("authentication") || has("invalid_api_key")) {
    return aicore::AiErrorKind::of(Type::unauthorized);
  }
  if (has("permission")) {
    return aicore::AiErrorKind::of(Type::forbidden);
  }
  if (has("not_found")) {
    return aicore::AiErrorKind::of(Type::not_found);
  }
  if (has("invalid_request") || has("too_large")) {
    return aicore::AiErrorKind::of(Type::bad_request);
  }
  return aicore::AiErrorKind::provider_error(500);
}

aicore::AiResult<LlmResult> stream_provider_call(const LlmProvider& provider,
                                                 const LlmRequest& request,
                                                 const core::CancelFlag& cancel,
                                                 const OnDelta& on_delta) {
  // A value here is already the final outcome, so no request is built or opened.
  if (auto answered = answer_before_http(provider, request, cancel)) {
    return std::move(*answered);
  }
  const std::string_view name = provider.display_name();
  const auto fail = [&](aicore::AiErrorKind kind) -> aicore::AiResult<LlmResult> {
    return std::unexpected(aicore::ai_error(std::move(kind), name));
  };
  const StreamFormat format = provider.stream_format();
  // A provider without a stream format answers in one piece through provider_complete, and
  // on_delta is not called from here.
  if (format == StreamFormat::none) {
    return provider_complete(provider, request, cancel);
  }
  auto built = provider.build_stream_request(request);
  if (!built) {
    return fail(std::move(built.error()));
  }
  // Read before the request is moved into ai_http_open. It is used only if the stream names no
  // model, and stays empty when the request body has no model field.
  std::string fallback_model;
  if (built->body && built->body->is_object()) {
    if (auto model = json_text_at(*built->body, "/model")) {
      fallback_model = std::move(*model);
    }
  }
  auto opened = aicore::ai_http_open(std::move(*built), cancel);
  if (!opened) {
    return fail(std::move(opened.error()));
  }
  // An error status is answered with an ordinary body, so it is read whole for status_error
  // instead of being decoded as events.
  if (opened->status < 200 || opened->status > 299) {
    const std::string body = aicore::ai_http_read_body(*opened->body);
    return fail(provider.status_error(opened->status, body));
  }
  StreamState state = stream_state_new(format, std::string(provider.source_id()));
  if (auto parsed = parse_sse_event(*opened->body, state, on_delta); !parsed) {
    return fail(std::move(parsed.error()));
  }
  auto result = finish_stream_result(std::move(state));
  if (!result) {
    return fail(std::move(result.error()));
  }
  if (result->model.empty()) {
    result->model = std::move(fallback_model);
  }
  return std::move(*result);
}

}  // namespace zorvik::ai
