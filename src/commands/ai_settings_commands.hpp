// The AI settings commands: mode and status, model choices, the local agent choice, the Rorov
// endpoint overrides and the cancel of a local-agent installation. All are quick commands that
// reject with a plain Thai (or operating-system) text.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::ai {

void register_ai_settings_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::ai
