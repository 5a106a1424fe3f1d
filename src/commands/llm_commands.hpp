// The model-call commands: `llm_complete`, `llm_stream`, `llm_stream_cancel` and `ai_test_key`.
// Mode `rorov` is handed to the Rorov client's relayed call here, above both layers.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::ai {

void register_ai_llm_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::ai
