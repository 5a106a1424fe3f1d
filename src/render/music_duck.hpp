// The music bed of a render: the one filter chain that trims the music to length, brings it to
// the mix's sound format, lowers it under speech (its spans merged by `edl::clamp_merge_spans`,
// as the editor exports merge them) with a time-varying volume and fades it in and out. Also the
// bed of a render with bumpers, which ducks under the bumpers' own sound as under speech. Pure.
#pragma once

#include "edl/speech_spans.hpp"
#include "render/edl_names.hpp"
#include "render/timeline.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::render {

// "[<input>:a:0]atrim=duration=<T>,...,volume='<expression>':eval=frame" with its fades, ending
// in "[mus]". Inside each merged speech span the volume falls from `gain` to `duckGain` (over
// 0.25 s before the span, back over 0.6 s after it); without `duckGain` it stays at `gain`.
// Fades longer together than T are scaled to fit.
std::string music_duck_chain(const Music& music, std::size_t input, double total);

// The bed of a render with an intro or an outro: the speech spans moved by the intro's length,
// and the bumpers' own sound (a video with sound) added as spans the music ducks under, over
// the whole output of `total` seconds. None without music.
std::optional<std::string> bumper_music_chain(std::optional<std::size_t> music_input,
                                              const std::optional<Music>& music,
                                              const std::optional<BumperFacts>& intro,
                                              const std::optional<BumperFacts>& outro, double total,
                                              double body);

// The next hit of a sound effect from `position` in its `at` list, which moves past every time
// looked at: a finite, non-negative time before `cut_length` whose gain (the `gains` entry at the
// same place when there is one, else `gain`) is above 0. None at the end of the list.
struct SfxHit {
  double time = 0;
  double gain = 0;
  bool operator==(const SfxHit&) const = default;
};
std::optional<SfxHit> next_sfx_hit(const Sfx& sfx, std::size_t& position, double cut_length);

}  // namespace zorvik::render
