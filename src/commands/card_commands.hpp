// The title-card, cover and cut-out commands, registered into the one command table.
#pragma once

#include "commands/registry.hpp"

namespace zorvik::cards {

// `cards_encode_begin`, `cards_encode_push` (the raw-body command), `cards_encode_finish`,
// `cards_encode_cancel`; `cover_frame`, `cover_frames`, `cover_save`, `cover_bake`,
// `cover_reveal`; `animation_mascot_picture` and `animation_cutout_photo`.
void register_card_commands(commands::CommandRegistry& registry);

}  // namespace zorvik::cards
