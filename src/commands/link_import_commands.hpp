// The link-import commands, registered into the one command table.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::linkimport {

// `link_import_fetch` and `link_import_status`.
void register_link_import_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::linkimport
