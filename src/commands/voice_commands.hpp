// Voice-over and dubbing's commands: speaking script lines and previews, the voice list, cloning
// and deleting voices, reading voice audio for the page, and the dub track.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::voice {

void register_voice_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::voice
