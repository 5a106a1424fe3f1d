/*
 * Maps each agent provider to its id, key provider and display name, and an id back to its
 * provider; the display name is looked up through the key provider, so the shared facts table
 * stays its one source.
 */
#include "ai/agent/agent_provider.hpp"

#include "aicore/provider_facts.hpp"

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

aicore::KeyProvider key_provider_of(AgentProvider provider) {
  switch (provider) {
    case AgentProvider::anthropic:
      return aicore::KeyProvider::anthropic;
    case AgentProvider::openai:
      return aicore::KeyProvider::openai;
    case AgentProvider::gemini:
      return aicore::KeyProvider::gemini;
  }
  return aicore::KeyProvider::anthropic;  // unreachable for a valid enumerator
}

std::string_view agent_provider_display_name(AgentProvider provider) {
  return aicore::provider_facts(key_provider_of(provider)).display_name;
}

// Compares against `agent_provider_id` itself, so both directions agree. The match is exact and
// case-sensitive: "openai" is found, "OpenAI" or an empty id gives nothing.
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
