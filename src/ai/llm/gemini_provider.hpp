// Google's Gemini generateContent API with the user's own key: the one-shot request, its
// server-sent-events variant, the reader of a whole reply and the status mapping. The key goes in
// the `x-goog-api-key` header, never in the URL, so no error text or log can carry it.
#pragma once

#include "ai/llm/llm_provider.hpp"

namespace zorvik::ai {

class GeminiProvider final : public LlmProvider {
 public:
  explicit GeminiProvider(CloudCredentials credentials) : credentials_(std::move(credentials)) {}

  std::string_view source_id() const override { return "gemini"; }
  std::string_view display_name() const override;
  aicore::AiKindResult<aicore::ProviderRequest> build_request(
      const LlmRequest& request) const override;
  aicore::AiKindResult<LlmResult> parse_reply(std::string_view body) const override;
  aicore::AiErrorKind status_error(std::uint16_t status, std::string_view body) const override;
  StreamFormat stream_format() const override { return StreamFormat::gemini; }
  aicore::AiKindResult<aicore::ProviderRequest> build_stream_request(
      const LlmRequest& request) const override;

 private:
  CloudCredentials credentials_;
};

// Refuses a model name that may not go into the URL (`invalid_request`) before anything else.
aicore::AiKindResult<aicore::ProviderRequest> build_gemini_request(
    const CloudCredentials& credentials, const LlmRequest& request);
// The same, at ":streamGenerateContent?alt=sse" with `accept` "text/event-stream".
aicore::AiKindResult<aicore::ProviderRequest> build_gemini_stream_request(
    const CloudCredentials& credentials, const LlmRequest& request);

aicore::AiKindResult<LlmResult> parse_gemini_response(std::string_view body,
                                                      std::string_view fallback_model);

// A part's text when it is an object with a string "text" not marked "thought": true.
std::optional<std::string> gemini_part_text(const nlohmann::json& part);
void append_gemini_part_text(const nlohmann::json& part, std::string& buffer);

// "SPII", "SAFETY", "BLOCKLIST", "RECITATION", "PROHIBITED_CONTENT".
bool is_gemini_refusal_reason(std::string_view finish_reason);

}  // namespace zorvik::ai
