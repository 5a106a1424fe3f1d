// Fills the command table with every subsystem's handlers; called once at start-up.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::commands {

void register_all_commands(CommandRegistry& registry);

}  // namespace zorvik::commands
