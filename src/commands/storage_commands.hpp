// The storage commands: `system_open_projects_dir`, `storage_info`, `storage_plan` and
// `storage_move`.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::storage {

void register_storage_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::storage
