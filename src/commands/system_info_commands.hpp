// `system_info` (long: its first call runs the hardware probes) and `app_version` (quick).
#pragma once

#include "commands/registry.hpp"

namespace zorvik::app {

void register_system_info_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::app
