// The handlers of the animation commands: renders, their sources, reference pictures, stills,
// style files and the status check.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::animation {

void register_animation_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::animation
