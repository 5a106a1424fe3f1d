// The reference analysis's commands: the analysis of a reference clip, its speaker's rate and
// the folder the page keeps reference clips in.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::reference {

void register_reference_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::reference
