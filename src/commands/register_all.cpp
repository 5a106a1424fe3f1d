#include "commands/register_all.hpp"

#include "commands/job_commands.hpp"

namespace zorvik::commands {

// One line per subsystem; a subsystem adds its own when its handlers exist.
void register_all_commands(CommandRegistry& registry) {
  register_job_commands(registry);
}

}  // namespace zorvik::commands
