// The sound of a reference clip, from its mono 16 kHz samples: speech and floor levels, how much
// of the time someone speaks, pauses, whether a steady bed sits under the speech and whether it
// sounds like music (spectral flatness of its quietest windows), and a syllable-like pace from
// peaks of the 10 ms levels. Pure computation; too little sound gives no record.
#pragma once

#include "core/record.hpp"
#include "reference/measure.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace zorvik::reference {

inline constexpr std::size_t kReferenceSampleRate = 16'000;

struct ReferenceAudioStats {
  double mean_db = 0;
  double speech_db = 0;
  double floor_db = 0;
  double active_ratio = 0;
  double pauses_per_min = 0;
  double avg_pause_sec = 0;
  double longest_pause_sec = 0;
  bool bed_present = false;
  double bed_flatness = 0;  // three decimals
  bool music_likely = false;
  Confidence music_confidence = Confidence::low;
  std::optional<double> music_rel_db;  // null unless music is likely
  double syllables_per_min = 0;
  Confidence pace_confidence = Confidence::low;
  // meanDb, speechDb, floorDb, activeRatio, pausesPerMin, avgPauseSec, longestPauseSec,
  // bedPresent, bedFlatness, musicLikely, musicConfidence, musicRelDb, syllablesPerMin,
  // paceConfidence
  static const core::record::Table& fields();
};

// The level in dB of each window of `window` samples from the start; a last partial window
// counts when it holds at least half a window. −100 for silence, never below.
std::vector<double> window_levels(std::span<const float> samples, std::size_t window);

// Geometric over arithmetic mean of the power spectrum (about 94 Hz to 6 kHz) of the Hann-
// windowed 50 ms window `index`: low for tonal sound, high for noise.
double spectral_flatness(std::span<const float> samples, std::size_t index);

// Syllable-like peaks of 10 ms levels: smoothed over three windows, each peak rising at least
// 4 dB above the dip before it, reaching `threshold` and at least 120 ms after the last one.
std::size_t count_syllable_peaks(std::span<const double> levels_10ms, double threshold);

std::optional<ReferenceAudioStats> analyze_reference_audio(std::span<const float> samples);

}  // namespace zorvik::reference
