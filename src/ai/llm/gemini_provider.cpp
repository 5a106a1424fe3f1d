/*
 * Builds the HTTP request of a Gemini call from an LlmRequest and reads the JSON reply back into
 * an LlmResult. The free functions do the work, and the class methods mostly hand them the stored
 * credentials. The streamed request is the one-shot request with its URL rewritten, so a change to
 * the body or the key headers reaches both. When a reply is read, refusals are looked for first,
 * then the text parts of the first candidate are joined and the token counts taken. No state is
 * kept between calls.
 */
#include "ai/llm/gemini_provider.hpp"

#include "ai/agent/agent_adapters.hpp"
#include "aicore/provider_facts.hpp"
#include "core/app_error.hpp"
#include "core/http.hpp"
#include "core/http_service.hpp"

#include <array>

namespace zorvik::ai {

namespace {

using nlohmann::json;
using Type = aicore::AiErrorKind::Type;

// Finish reasons that turn a reply into `refused`, even when its candidate also carries text. The
// match is exact, case included.
constexpr std::array<std::string_view, 5> kRefusalReasons = {"SPII", "SAFETY", "BLOCKLIST",
                                                             "RECITATION", "PROHIBITED_CONTENT"};

// Only models whose name starts with "gemini-3" get a level; for other models the effort is
// dropped without an error. The word is trimmed but not lower-cased, so " high " gives "high"
// while "High" gives nothing.
std::optional<std::string> thinking_level(std::string_view model,
                                          const std::optional<std::string>& effort) {
  if (!effort || !model.starts_with("gemini-3")) {
    return std::nullopt;
  }
  const std::string word = core::trim_unicode(*effort);
  if (word == "low" || word == "medium" || word == "high") {
    return word;
  }
  // The effort words go one step higher than the levels sent here, so the top one is folded into
  // "high".
  if (word == "xhigh") {
    return "high";
  }
  return std::nullopt;
}

// The pictures go before the text: two images and a text give three parts. The text part is added
// even without images, so the array is never empty.
json message_parts(const LlmMessage& message, const std::vector<LoadedImage>& images) {
  json parts = json::array();
  for (const auto& image : images) {
    parts.push_back(
        json{{"inlineData", json{{"mimeType", image.media_type}, {"data", image.base64}}}});
  }
  parts.push_back(json{{"text", message.content}});
  return parts;
}

}  // namespace

bool is_gemini_refusal_reason(std::string_view finish_reason) {
  for (const auto reason : kRefusalReasons) {
    if (finish_reason == reason) {
      return true;
    }
  }
  return false;
}

std::optional<std::string> gemini_part_text(const json& part) {
  if (!part.is_object()) {
    return std::nullopt;
  }
  const auto text = part.find("text");
  if (text == part.end() || !text->is_string()) {
    return std::nullopt;
  }
  // Only a JSON true marks a thought. A "thought" of another kind, such as the string "true",
  // compares unequal and the text is kept.
  if (const auto thought = part.find("thought"); thought != part.end() && *thought == true) {
    return std::nullopt;
  }
  return text->get<std::string>();
}

// Texts are joined with no separator, and a part without usable text leaves the buffer as it was.
void append_gemini_part_text(const json& part, std::string& buffer) {
  if (auto text = gemini_part_text(part)) {
    buffer += *text;
  }
}

aicore::AiKindResult<aicore::ProviderRequest> build_gemini_request(
    const CloudCredentials& credentials, const LlmRequest& request) {
  if (auto fault = gemini_model_name_fault(credentials.model)) {
    return std::unexpected(aicore::invalid_request_kind(*fault));
  }
  json contents = json::array();
  // The loaded pictures all go to the first message, which validate_llm_request requires to be a
  // user message. Later messages get an empty list.
  for (std::size_t i = 0; i < request.messages.size(); ++i) {
    const auto& message = request.messages[i];
    contents.push_back(json{
        {"role", message.role == ChatRole::assistant ? "model" : "user"},
        {"parts",
         message_parts(message, i == 0 ? request.loaded_images : std::vector<LoadedImage>{})}});
  }
  json generation{{"maxOutputTokens", output_token_limit(request)}};
  // JSON mode is asked for twice: here as a MIME type, and below in the system text, where
  // system_prompt_with_json_hint adds the instruction.
  if (request.json) {
    generation["responseMimeType"] = "application/json";
  }
  if (auto level = thinking_level(credentials.model, request.effort)) {
    generation["thinkingConfig"] = json{{"thinkingLevel", std::move(*level)}};
  }
  json body{{"contents", std::move(contents)}, {"generationConfig", std::move(generation)}};
  // The system text has its own body key beside "contents"; without one the key is left out rather
  // than sent empty.
  if (auto system = system_prompt_with_json_hint(request)) {
    body["systemInstruction"] = json{{"parts", json::array({json{{"text", std::move(*system)}}})}};
  }
  // The model name goes into the path as it stands, with no percent-encoding, so the name check at
  // the top has to run before this.
  auto built = core::http::json_request(
      std::string(aicore::provider_facts(aicore::KeyProvider::gemini).base_address) +
          "/v1beta/models/" + credentials.model + ":generateContent",
      std::move(body));
  aicore::append_provider_key_headers(built.headers, aicore::KeyProvider::gemini,
                                      credentials.api_key);
  built.timeout = credentials.timeout;
  return built;
}

// Streaming is chosen by the URL alone. The body stays that of the one-shot request, unlike in
// stream_request_from, which sets a body key.
aicore::AiKindResult<aicore::ProviderRequest> build_gemini_stream_request(
    const CloudCredentials& credentials, const LlmRequest& request) {
  auto built = build_gemini_request(credentials, request);
  if (!built) {
    return built;
  }
  constexpr std::string_view kOneShot = ":generateContent";
  constexpr std::string_view kStreamed = ":streamGenerateContent?alt=sse";
  // Turns "<model>:generateContent" into "<model>:streamGenerateContent?alt=sse". Each search
  // resumes behind the text just inserted, so the loop moves forward and ends.
  for (auto at = built->url.find(kOneShot); at != std::string::npos;
       at = built->url.find(kOneShot, at + kStreamed.size())) {
    built->url.replace(at, kOneShot.size(), kStreamed);
  }
  built->headers.push_back({"accept", "text/event-stream"});
  return built;
}

aicore::AiKindResult<LlmResult> parse_gemini_response(std::string_view body,
                                                      std::string_view fallback_model) {
  auto parsed = parse_reply_json(body);
  if (!parsed) {
    return std::unexpected(std::move(parsed.error()));
  }
  const json& reply = *parsed;
  // This must come before the candidate check: a blocked prompt whose reply has no candidates
  // would otherwise be reported as `decode` instead of `refused`.
  if (reply.contains(json::json_pointer("/promptFeedback/blockReason"))) {
    return std::unexpected(aicore::AiErrorKind::of(Type::refused));
  }
  const json::json_pointer first("/candidates/0");
  if (!reply.contains(first)) {
    return std::unexpected(aicore::AiErrorKind::of(Type::decode));
  }
  const json& candidate = reply.at(first);
  std::optional<std::string> finish_reason;
  if (candidate.is_object()) {
    finish_reason = json_text_at(candidate, "/finishReason");
  }
  if (finish_reason && is_gemini_refusal_reason(*finish_reason)) {
    return std::unexpected(aicore::AiErrorKind::of(Type::refused));
  }
  LlmResult result;
  // A candidate without a parts array is not an error. The result then has an empty text and still
  // carries its stop reason and token counts.
  const json::json_pointer parts_at("/content/parts");
  if (candidate.contains(parts_at) && candidate.at(parts_at).is_array()) {
    for (const auto& part : candidate.at(parts_at)) {
      append_gemini_part_text(part, result.text);
    }
  }
  result.provider = "gemini";
  result.model = json_text_at(reply, "/modelVersion").value_or(std::string(fallback_model));
  result.input_tokens = json_u64_at(reply, "/usageMetadata/promptTokenCount");
  // Thinking tokens are added to the output: 120 candidate tokens and 30 thought tokens give 150.
  // Without a candidate count the output stays absent, even when a thought count is there.
  if (const auto candidates = json_u64_at(reply, "/usageMetadata/candidatesTokenCount")) {
    result.output_tokens =
        *candidates + json_u64_at(reply, "/usageMetadata/thoughtsTokenCount").value_or(0);
  }
  result.stop_reason = finish_reason;
  // An absent finish reason compares unequal to the text, so it gives false.
  result.truncated = finish_reason == "MAX_TOKENS";
  return result;
}

std::string_view GeminiProvider::display_name() const {
  return aicore::provider_facts(aicore::KeyProvider::gemini).display_name;
}

aicore::AiKindResult<aicore::ProviderRequest> GeminiProvider::build_request(
    const LlmRequest& request) const {
  return build_gemini_request(credentials_, request);
}

// The configured model is the fallback for a reply that names no "modelVersion".
aicore::AiKindResult<LlmResult> GeminiProvider::parse_reply(std::string_view body) const {
  return parse_gemini_response(body, credentials_.model);
}

aicore::AiErrorKind GeminiProvider::status_error(std::uint16_t status,
                                                 std::string_view body) const {
  return aicore::map_provider_http_error("gemini", status, body);
}

aicore::AiKindResult<aicore::ProviderRequest> GeminiProvider::build_stream_request(
    const LlmRequest& request) const {
  return build_gemini_stream_request(credentials_, request);
}

}  // namespace zorvik::ai
