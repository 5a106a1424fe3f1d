// The music and sound-effect commands, registered into the one command table.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::sound {

// `sfx_bundled_list`, `sfx_local_get`, `sfx_local_set`, `sfx_builtin`, `sfx_local_scan`,
// `sfx_local_prepare`, `music_search`, `music_preview`, `music_allow`, `music_add` and
// `music_beats`.
void register_sound_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::sound
