// Anthropic's Messages API with the user's own key: the one-shot and streamed requests, the
// reader of a whole reply (the relay's Anthropic-shaped replies too) and the status mapping.
#pragma once

#include "ai/llm/llm_provider.hpp"

namespace zorvik::ai {

class AnthropicProvider final : public LlmProvider {
 public:
  explicit AnthropicProvider(CloudCredentials credentials) : credentials_(std::move(credentials)) {}

  std::string_view source_id() const override { return "anthropic"; }
  std::string_view display_name() const override;
  aicore::AiKindResult<aicore::ProviderRequest> build_request(
      const LlmRequest& request) const override;
  aicore::AiKindResult<LlmResult> parse_reply(std::string_view body) const override;
  aicore::AiErrorKind status_error(std::uint16_t status, std::string_view body) const override;
  StreamFormat stream_format() const override { return StreamFormat::anthropic; }
  aicore::AiKindResult<aicore::ProviderRequest> build_stream_request(
      const LlmRequest& request) const override;

 private:
  CloudCredentials credentials_;
};

// The body, URL, headers and time limit of a Messages call (not streamed).
aicore::ProviderRequest build_anthropic_request(const CloudCredentials& credentials,
                                                const LlmRequest& request);

// A whole Messages reply; `fallback_model` when the reply names none.
aicore::AiKindResult<LlmResult> parse_anthropic_response(std::string_view body,
                                                         std::string_view fallback_model);

}  // namespace zorvik::ai
