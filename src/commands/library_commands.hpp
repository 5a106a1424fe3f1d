// The channel media library's commands, registered into the one command table.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::library {

// `library_allow`, `library_add`, `library_copy`, `library_remove` and `library_thumb`.
void register_library_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::library
