// The twelve built-in sound effects that need no file, each an ffmpeg lavfi source that
// synthesises it (48 kHz, two channels, the noise of each channel from its own random stream),
// and the edit list's thirteenth kind, `file`, a sound played from a file. The render's sound
// mix, the editor export and the `sfx_builtin` preview all synthesise from these texts.
#pragma once

#include "core/record.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::edl {

// The values count from 0 in the order of their words, as the edit list reads them.
enum class SfxSound {
  whoosh,
  pop,
  swoosh,
  click,
  ding,
  chime,
  buzz,
  boom,
  riser,
  typing,
  shutter,
  coin,
  file,
};

inline constexpr std::array<std::string_view, 13> kSfxSoundWords = {
    "whoosh", "pop",   "swoosh", "click",   "ding", "chime", "buzz",
    "boom",   "riser", "typing", "shutter", "coin", "file"};

core::record::Words record_words(SfxSound);

// The lower-case name ("whoosh").
std::string_view builtin_sound_name(SfxSound sound);

// One of the twelve synthetic sounds by its exact name; `file` and every other text are none.
std::optional<SfxSound> builtin_sound_named(std::string_view name);

// The lavfi source text of the sound (the graph of `media::lavfi_input`); for `file`, 50 ms of
// silence.
std::string builtin_sfx_source(SfxSound sound);

// The length the source gives the sound, in seconds (0.05 for `file`).
double builtin_sfx_seconds(SfxSound sound);

}  // namespace zorvik::edl
