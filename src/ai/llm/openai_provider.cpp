/*
 * Builds the Responses API request from a prepared LlmRequest and reads a whole response object
 * back into an LlmResult. The two free functions do the work and share no state; the class methods
 * hand them the stored credentials, so the one-shot and streamed requests start from the same
 * body. The stream reader and the relayed replies call parse_openai_response directly with an
 * empty fallback model, so result.model can come back empty there.
 */
#include "ai/llm/openai_provider.hpp"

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

// Compared exactly after trimming, so matching is case-sensitive: "High" is not in the list and
// sends no reasoning setting.
constexpr std::array<std::string_view, 4> kEffortWords = {"low", "medium", "high", "xhigh"};
// Models that take a reasoning setting (matched by prefix).
constexpr std::array<std::string_view, 5> kReasoningModels = {"gpt-6", "gpt-5", "o3", "o4", "o1"};

// Without pictures the content stays a plain string. With them it becomes an array of parts, the
// pictures first and the message text last, each picture inlined as a base64 data URL.
json openai_message_content(const LlmMessage& message, const std::vector<LoadedImage>& images) {
  if (images.empty()) {
    return message.content;
  }
  json parts = json::array();
  for (const auto& image : images) {
    parts.push_back(json{{"type", "input_image"},
                         {"image_url", "data:" + image.media_type + ";base64," + image.base64},
                         {"detail", "low"}});
  }
  parts.push_back(json{{"type", "input_text"}, {"text", message.content}});
  return parts;
}

// Gives a word only when both the effort and the model are known; otherwise the request simply
// leaves the setting out. " high " with "gpt-5-mini" gives "high", while "high" with "gpt-4o"
// gives nothing because no prefix matches.
std::optional<std::string> reasoning_effort(std::string_view model,
                                            const std::optional<std::string>& effort) {
  if (!effort) {
    return std::nullopt;
  }
  const std::string word = core::trim_unicode(*effort);
  bool known_word = false;
  for (const auto known : kEffortWords) {
    known_word |= word == known;
  }
  bool reasoning_model = false;
  for (const auto prefix : kReasoningModels) {
    reasoning_model |= model.starts_with(prefix);
  }
  if (!known_word || !reasoning_model) {
    return std::nullopt;
  }
  return word;
}

}  // namespace

aicore::ProviderRequest build_openai_request(const CloudCredentials& credentials,
                                             const LlmRequest& request) {
  json input = json::array();
  for (std::size_t i = 0; i < request.messages.size(); ++i) {
    const auto& message = request.messages[i];
    // The pictures belong to the whole request and go out once, with message 0; later messages get
    // an empty list and so keep plain string content.
    input.push_back(
        json{{"role", chat_role_id(message.role)},
             {"content", openai_message_content(message, i == 0 ? request.loaded_images
                                                                : std::vector<LoadedImage>{})}});
  }
  json body{{"model", credentials.model},
            {"input", std::move(input)},
            {"max_output_tokens", output_token_limit(request)},
            {"store", false}};
  // The system prompt travels in the top-level "instructions" field, not as an entry of "input".
  if (auto system = system_prompt_with_json_hint(request)) {
    body["instructions"] = std::move(*system);
  }
  if (request.json) {
    body["text"] = json{{"format", json{{"type", "json_object"}}}};
  }
  if (auto effort = reasoning_effort(credentials.model, request.effort)) {
    body["reasoning"] = json{{"effort", std::move(*effort)}};
  }
  auto built = core::http::json_request(
      std::string(aicore::provider_facts(aicore::KeyProvider::openai).base_address) +
          "/v1/responses",
      std::move(body));
  aicore::append_provider_key_headers(built.headers, aicore::KeyProvider::openai,
                                      credentials.api_key);
  built.timeout = credentials.timeout;
  return built;
}

// An unreadable body, one that is not an object or one without an "output" array is a decode
// error. Below that level, entries of an unexpected shape are skipped rather than failing the
// whole reply.
aicore::AiKindResult<LlmResult> parse_openai_response(std::string_view body,
                                                      std::string_view fallback_model) {
  auto parsed = parse_reply_json(body);
  if (!parsed || !parsed->is_object()) {
    return std::unexpected(aicore::AiErrorKind::of(Type::decode));
  }
  const json& reply = *parsed;
  const auto output = reply.find("output");
  if (output == reply.end() || !output->is_array()) {
    return std::unexpected(aicore::AiErrorKind::of(Type::decode));
  }
  LlmResult result;
  bool refusal = false;
  for (const auto& item : *output) {
    // The object check has to come first, since json::value throws on anything else. A missing or
    // non-string type compares unequal to "message" and the item is skipped.
    if (!item.is_object() || item.value("type", json()) != "message") {
      continue;
    }
    const auto content = item.find("content");
    if (content == item.end() || !content->is_array()) {
      continue;
    }
    for (const auto& part : *content) {
      if (!part.is_object()) {
        continue;
      }
      const auto type = part.find("type");
      if (type == part.end() || !type->is_string()) {
        continue;
      }
      if (*type == "output_text") {
        if (const auto text = part.find("text"); text != part.end() && text->is_string()) {
          // Text parts are joined in order with no separator, so "Hel" and "lo" become "Hello".
          result.text += text->get<std::string>();
        }
      } else if (*type == "refusal") {
        refusal = true;
      }
    }
  }
  // A refusal fails the call only when no text came with it; otherwise the text is returned as a
  // normal answer.
  if (refusal && result.text.empty()) {
    return std::unexpected(aicore::AiErrorKind::of(Type::refused));
  }
  result.provider = "openai";
  result.model = json_text_at(reply, "/model").value_or(std::string(fallback_model));
  result.input_tokens = json_u64_at(reply, "/usage/input_tokens");
  result.output_tokens = json_u64_at(reply, "/usage/output_tokens");
  const auto status = json_text_at(reply, "/status");
  const auto incomplete_reason = json_text_at(reply, "/incomplete_details/reason");
  // The specific reason wins over the general status. Status "incomplete" with reason
  // "max_output_tokens" stops with that reason and counts as truncated; with "content_filter" it
  // stops with "content_filter" and is not truncated; a plain "completed" is its own stop reason.
  result.stop_reason = incomplete_reason ? incomplete_reason : status;
  result.truncated =
      status == "incomplete" && (!incomplete_reason || incomplete_reason == "max_output_tokens");
  return result;
}

std::string_view OpenAiProvider::display_name() const {
  return aicore::provider_facts(aicore::KeyProvider::openai).display_name;
}

aicore::AiKindResult<aicore::ProviderRequest> OpenAiProvider::build_request(
    const LlmRequest& request) const {
  return build_openai_request(credentials_, request);
}

aicore::AiKindResult<LlmResult> OpenAiProvider::parse_reply(std::string_view body) const {
  return parse_openai_response(body, credentials_.model);
}

aicore::AiErrorKind OpenAiProvider::status_error(std::uint16_t status,
                                                 std::string_view body) const {
  return aicore::map_provider_http_error("openai", status, body);
}

aicore::AiKindResult<aicore::ProviderRequest> OpenAiProvider::build_stream_request(
    const LlmRequest& request) const {
  return stream_request_from(build_openai_request(credentials_, request));
}

}  // namespace zorvik::ai
