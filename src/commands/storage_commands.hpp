// `system_open_projects_dir`: shows the projects root in the system file manager.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::storage {

void register_storage_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::storage
