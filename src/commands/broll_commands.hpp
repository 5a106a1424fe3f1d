// The stock-footage commands, registered into the one command table.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::broll {

// `broll_search`, `broll_preview`, `broll_download`, `broll_credits` and `broll_ai_frames`.
void register_broll_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::broll
