// The editor export commands, registered into the one command table.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::exports {

// `export_nle`.
void register_export_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::exports
