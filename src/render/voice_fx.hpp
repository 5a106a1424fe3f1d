// The render's main sound graph: the body's own sound, a dub with the body lowered under it,
// voice-over lines, voice effects over windows of the speech, the music bed and the sound-effect
// hits, mixed into one pad "[amain]". Also the nine voice effects' filter chains and tails, which
// the voice-effect preview plays through as well. Pure.
#pragma once

#include "render/edl_names.hpp"
#include "render/timeline.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::render {

// What one effect does to the speech: its filters, and the seconds added after a window so that
// an echo or a hall can ring out.
struct VoiceEffectChain {
  std::string_view filters;
  double tail_seconds = 0;
};
VoiceEffectChain voice_effect_chain(VoiceEffect effect);

// A voice-over line as the mix reads it.
struct VoiceLineInput {
  std::size_t input = 0;
  double at = 0;
  double gain = 1;
};

// The music bed of the main graph: its input and its record.
struct MusicBedInput {
  std::size_t input = 0;
  const Music* music = nullptr;
};

// The graph's statements joined by ";" (input 0 is the body, "[0:a:0]"), ending in "[amain]";
// none when the body's sound needs nothing done. `total` is the length of the sound the graph
// makes. Items that cannot be placed (times outside 0..total, windows too short, hits without
// gain) are left out: the checks of the list word those faults.
std::optional<std::string> voice_fx_chain(double total, const std::optional<MusicBedInput>& music,
                                          const std::vector<SfxInput>& sfx,
                                          const std::optional<DubInput>& dub,
                                          const std::vector<VoiceLineInput>& voice,
                                          const std::vector<VoiceFx>& voice_fx);

}  // namespace zorvik::render
