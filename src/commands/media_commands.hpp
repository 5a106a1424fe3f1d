// The media engine's command handlers, registered into the one command table.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::media {

// `media_probe`, `media_engine_info` and the media engine's other commands.
void register_media_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::media
