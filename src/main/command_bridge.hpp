// The command table as the shell's command handler: each call from the page becomes a
// `commands::CommandCall` and goes to the dispatch on the main thread; a name the table does not
// know is answered "Command <name> not found".
#pragma once

#include "commands/registry.hpp"
#include "shell/shell.hpp"

#include <memory>

namespace zorvik::main {

shell::CommandHandler command_table_handler(std::shared_ptr<const commands::CommandRegistry> table);

}  // namespace zorvik::main
