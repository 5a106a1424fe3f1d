#include "ai/agent/agent_adapters.hpp"

#include <utility>

namespace zorvik::ai {

AiKindResult<ProviderRequest> build_agent_request(AgentProvider provider, std::string_view key,
                                                  std::string_view model,
                                                  const AgentRequest& request,
                                                  std::chrono::milliseconds timeout) {
  std::string url;
  nlohmann::json body;
  HeaderPair key_header;
  switch (provider) {
    case AgentProvider::anthropic:
      url = std::string(kAnthropicApiBase) + "/v1/messages";
      body = anthropic_agent_body(request, model);
      key_header = {"x-api-key", std::string(key)};
      break;
    case AgentProvider::openai:
      url = std::string(kOpenAiApiBase) + "/v1/responses";
      body = openai_agent_body(request, model);
      key_header = {"authorization", "Bearer " + std::string(key)};
      break;
    case AgentProvider::gemini:
      if (auto fault = gemini_model_name_fault(model)) {
        return std::unexpected(invalid_request_kind(*fault));
      }
      url = std::string(kGeminiApiBase) + "/v1beta/models/" + std::string(model) +
            ":streamGenerateContent?alt=sse";
      body = gemini_agent_body(request);
      // The key travels in a header, never in the URL, so no error text or log can carry it.
      key_header = {"x-goog-api-key", std::string(key)};
      break;
    default:
      return std::unexpected(AiErrorKind::internal("not a brain provider"));
  }
  ProviderRequest out = json_request_parts(std::move(url), std::move(body));
  out.timeout = timeout;
  out.headers.push_back(std::move(key_header));
  if (provider == AgentProvider::anthropic) {
    out.headers.push_back({"anthropic-version", "2023-06-01"});
  }
  out.headers.push_back({"accept", "text/event-stream"});
  return out;
}

}  // namespace zorvik::ai
