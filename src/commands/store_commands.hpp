// The commands of projects and storage: the project and channel store, the projects folder, the
// project-file commands, the developer fixtures and the sample download, registered together.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::store {

// `store_info`, `store_list_projects`, `store_read_project`, `store_write_project`,
// `store_project_dir`, `store_read_channels`, `store_write_channels`.
void register_project_store_commands(commands::CommandRegistry& registry);

// Everything above, the deletion and clean-up commands, and the commands of storage/, files/
// and sample/.
void register_store_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::store
