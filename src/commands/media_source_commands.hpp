// The media engine's source and project commands: import, relink, source check, project
// allowance, card thumbnail, range snapping and SubRip writing.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::media {

void register_media_source_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::media
