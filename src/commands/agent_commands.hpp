// The agent command `llm_agent`: one turn of the in-app tool-calling agent.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::ai {

void register_ai_agent_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::ai
