// OpenAI's Responses API with the user's own key: the one-shot and streamed requests, the reader
// of a whole response object (also met inside stream events and relayed replies) and the status
// mapping.
#pragma once

#include "ai/llm/llm_provider.hpp"

namespace zorvik::ai {

class OpenAiProvider final : public LlmProvider {
 public:
  explicit OpenAiProvider(CloudCredentials credentials) : credentials_(std::move(credentials)) {}

  std::string_view source_id() const override { return "openai"; }
  std::string_view display_name() const override;
  aicore::AiKindResult<aicore::ProviderRequest> build_request(
      const LlmRequest& request) const override;
  aicore::AiKindResult<LlmResult> parse_reply(std::string_view body) const override;
  aicore::AiErrorKind status_error(std::uint16_t status, std::string_view body) const override;
  StreamFormat stream_format() const override { return StreamFormat::openai_responses; }
  aicore::AiKindResult<aicore::ProviderRequest> build_stream_request(
      const LlmRequest& request) const override;

 private:
  CloudCredentials credentials_;
};

aicore::ProviderRequest build_openai_request(const CloudCredentials& credentials,
                                             const LlmRequest& request);

// A whole response object; `fallback_model` when it names none.
aicore::AiKindResult<LlmResult> parse_openai_response(std::string_view body,
                                                      std::string_view fallback_model);

}  // namespace zorvik::ai
