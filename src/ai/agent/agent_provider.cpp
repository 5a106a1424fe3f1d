#include "ai/agent/agent_provider.hpp"

namespace zorvik::ai {

std::string_view agent_provider_id(AgentProvider provider) {
  switch (provider) {
    case AgentProvider::anthropic:
      return "anthropic";
    case AgentProvider::openai:
      return "openai";
    case AgentProvider::gemini:
      return "gemini";
  }
  return "anthropic";  // unreachable for a valid enumerator
}

std::string_view agent_provider_display_name(AgentProvider provider) {
  switch (provider) {
    case AgentProvider::anthropic:
      return "Claude";
    case AgentProvider::openai:
      return "OpenAI";
    case AgentProvider::gemini:
      return "Gemini";
  }
  return "Claude";  // unreachable for a valid enumerator
}

std::optional<AgentProvider> agent_provider_from_id(std::string_view id) {
  for (const auto provider :
       {AgentProvider::anthropic, AgentProvider::openai, AgentProvider::gemini}) {
    if (agent_provider_id(provider) == id) {
      return provider;
    }
  }
  return std::nullopt;
}

}  // namespace zorvik::ai
