// The local agents' commands: the connection test, the status probes, the in-app installation
// and the consoles for signing in, installing by hand and a plain terminal.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::ai {

void register_ai_local_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::ai
