// `music_beats`: a track's tempo, beat times and beat strengths for cutting to the beat. The
// track is decoded by ffmpeg to mono 16-bit PCM at 11025 Hz (its first 600 s); the analysis
// takes an onset envelope from the spectral flux, the tempo from its autocorrelation (leaning
// towards 120 BPM) and the beats by dynamic programming. Results are kept in a small cache by
// path, size and last-write time.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"

#include <chrono>
#include <span>
#include <string_view>
#include <vector>

namespace zorvik::sound {

inline constexpr int kBeatSampleRate = 11025;
inline constexpr std::chrono::seconds kBeatDecodeLimit{90};
inline constexpr std::size_t kBeatCacheLimit = 64;

struct BeatGrid {
  double bpm = 0;                // one decimal; 0 when no tempo was found
  std::vector<double> beats;     // seconds, three decimals, ascending
  std::vector<double> strength;  // 0..1, three decimals, one per beat
  double duration_sec = 0;       // of the decoded audio, three decimals
  static const core::record::Table& fields();
};

// The analysis of mono samples at 11025 Hz. Never fails: a signal without a clear pulse gives
// `bpm` 0 and no beats.
BeatGrid detect_beats(std::span<const float> samples);

// `music_beats`: `not_found` for a path that is not a regular file, the runner's errors,
// `timeout` after 90 s of decoding, `invalid_request` for less than one second of sound.
core::Result<BeatGrid> music_beats(std::string_view path);

}  // namespace zorvik::sound
