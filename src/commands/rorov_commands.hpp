// The Rorov account commands: sign-in, devices, status, sign-out, picture and reports. (The
// relayed model call of mode `rorov` is handed to the model calls by `llm_commands.cpp`.)
#pragma once

#include "commands/registry.hpp"

namespace zorvik::rorov {

void register_rorov_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::rorov
