#include "ai/agent/agent_adapters.hpp"

#include "aicore/provider_facts.hpp"
#include "core/http_service.hpp"

#include <utility>

namespace zorvik::ai {

aicore::AiKindResult<aicore::ProviderRequest> build_agent_request(
    AgentProvider provider, std::string_view key, std::string_view model,
    const AgentRequest& request, std::chrono::milliseconds timeout) {
  const std::string base(aicore::provider_facts(key_provider_of(provider)).base_address);
  std::string url;
  nlohmann::json body;
  switch (provider) {
    case AgentProvider::anthropic:
      url = base + "/v1/messages";
      body = anthropic_agent_body(request, model);
      break;
    case AgentProvider::openai:
      url = base + "/v1/responses";
      body = openai_agent_body(request, model);
      break;
    case AgentProvider::gemini:
      if (auto fault = gemini_model_name_fault(model)) {
        return std::unexpected(aicore::invalid_request_kind(*fault));
      }
      url = base + "/v1beta/models/" + std::string(model) + ":streamGenerateContent?alt=sse";
      body = gemini_agent_body(request);
      break;
    default:
      return std::unexpected(aicore::AiErrorKind::internal("not a brain provider"));
  }
  aicore::ProviderRequest out = core::http::json_request(std::move(url), std::move(body));
  out.timeout = timeout;
  aicore::append_provider_key_headers(out.headers, key_provider_of(provider), key);
  out.headers.push_back({"accept", "text/event-stream"});
  return out;
}

}  // namespace zorvik::ai
