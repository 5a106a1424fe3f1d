// Background matting's commands: the model's status and download, a speaker's cut-out and its
// preview over a b-roll.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::matte {

void register_matte_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::matte
