// The Rorov account commands: sign-in, devices, status, sign-out, picture and reports. Registering
// them also installs the relayed model call that mode `rorov` sends `llm_complete` and
// `llm_stream` to.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::rorov {

void register_rorov_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::rorov
