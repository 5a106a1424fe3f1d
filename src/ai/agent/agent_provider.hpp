// The three cloud providers the agent talks to, with the ids the settings and the replies use
// and the names its error messages show.
#pragma once

#include "aicore/ai_settings.hpp"

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorvik::ai {

enum class AgentProvider : std::uint8_t { anthropic = 1, openai, gemini };

// "anthropic", "openai", "gemini": the `brain` of the settings, the `provider` of a reply and
// what `rawProvider` is compared with.
std::string_view agent_provider_id(AgentProvider provider);

// The same provider among those whose keys the user saves (its facts, its key).
aicore::KeyProvider key_provider_of(AgentProvider provider);

// "Claude", "OpenAI", "Gemini": filled into the provider slot of error messages.
std::string_view agent_provider_display_name(AgentProvider provider);

// The provider with that exact id, or nothing.
std::optional<AgentProvider> agent_provider_from_id(std::string_view id);

}  // namespace zorvik::ai
