// The render pipeline's command handlers, registered into the one command table.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::render {

// `media_render`, and the picture commands (render_picture_commands.hpp).
void register_render_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::render
