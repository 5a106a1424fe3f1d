// The commands that remove projects and clean up: `store_delete_project`, `store_trash_info`,
// `store_empty_trash`.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::store {

void register_store_cleanup_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::store
