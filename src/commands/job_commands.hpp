// Commands over the process-wide job registry.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::commands {

// `media_cancel`: sets the cancel flag of a running job; answers whether the id was running.
void register_job_commands(CommandRegistry& registry);

}  // namespace zorvik::commands
