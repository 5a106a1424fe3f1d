// The handlers of the render's picture commands: preview frames, stabilisation, colour look
// import, colour sampling and the cut-away span.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::render {

// `media_preview_frame`, `media_stabilize`, `color_lut_import`, `media_color_sample`,
// `media_cutaway_span`.
void register_render_picture_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::render
