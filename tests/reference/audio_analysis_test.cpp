// The sound measures on samples made in the test (16 kHz, 50 ms = 800 samples).
#include "reference/audio/audio_analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <vector>

namespace zorvik::reference {
namespace {

constexpr std::size_t kWindow = 800;

// `windows` 50 ms windows; those for which `loud(i)` holds carry a 440 Hz tone of amplitude 0.5,
// the others `floor` (0 for silence).
std::vector<float> tone_windows(std::size_t windows, const std::function<bool(std::size_t)>& loud,
                                float floor = 0) {
  std::vector<float> samples(windows * kWindow);
  for (std::size_t k = 0; k < samples.size(); ++k) {
    // Time runs on across windows, so the tone keeps its phase and only its amplitude changes. A
    // window holds 440 × 0.05 = 22 whole cycles, so all loud windows have the same level.
    const double t = static_cast<double>(k) / 16000.0;
    const auto tone = static_cast<float>(std::sin(2 * std::numbers::pi * 440 * t));
    samples[k] = loud(k / kWindow) ? 0.5f * tone : floor * tone;
  }
  return samples;
}

TEST(WindowLevels, APartialLastWindowCountsFromHalfAWindow) {
  // 15,600 = 19 × 800 + 400, and the remaining half window counts as the twentieth. One sample
  // less leaves 399, which are dropped.
  EXPECT_EQ(window_levels(std::vector<float>(15'600, 0.5f), kWindow).size(), 20u);
  EXPECT_EQ(window_levels(std::vector<float>(15'599, 0.5f), kWindow).size(), 19u);
  const auto levels = window_levels(std::vector<float>{0, 0, 0.1f, 0.1f}, 2);
  // Silence has no finite level in decibels and is reported as -100. A steady 0.1 gives 20 ×
  // log10(0.1) = -20.
  EXPECT_EQ(levels[0], -100);
  EXPECT_NEAR(levels[1], -20, 1e-5);
}

TEST(ReferenceAudio, TooLittleSoundGivesNoRecord) {
  EXPECT_FALSE(analyze_reference_audio(std::vector<float>(16'000 * 3, 0.0f)));
  // This is just long enough at 20 windows; removing one sample leaves 19 and no record.
  std::vector<float> steady(15'600, 0.25f);
  EXPECT_TRUE(analyze_reference_audio(steady));
  steady.pop_back();
  EXPECT_FALSE(analyze_reference_audio(steady));
  // Length alone is not enough either: of 40 windows, nine loud ones are too few and ten will do.
  EXPECT_FALSE(analyze_reference_audio(tone_windows(40, [](std::size_t i) { return i < 9; })));
  EXPECT_TRUE(analyze_reference_audio(tone_windows(40, [](std::size_t i) { return i < 10; })));
}

TEST(ReferenceAudio, PausesOfSixQuietWindowsOrMore) {
  struct Case {
    const char* name;
    std::function<bool(std::size_t)> loud;
    double pauses_per_min;
    double avg;
    double longest;
  };
  // 40 windows: 2 s.
  const std::vector<Case> cases = {
      {"a gap of six", [](std::size_t i) { return i < 17 || i >= 23; }, 30, 0.3, 0.3},
      {"a gap of five", [](std::size_t i) { return i < 17 || i >= 22; }, 0, 0, 0},
      {"silence at both ends", [](std::size_t i) { return i >= 6 && i < 32; }, 60, 0.35, 0.4},
  };
  // Six quiet windows last 6 × 0.05 = 0.3 s, and one pause in 2 s makes 30 a minute. Silence at
  // both ends counts too: windows 0 to 5 give 0.3 s and 32 to 39 give 0.4 s, so the average is
  // 0.35 and the rate 60.
  for (const auto& c : cases) {
    const auto stats = analyze_reference_audio(tone_windows(40, c.loud));
    ASSERT_TRUE(stats) << c.name;
    EXPECT_EQ(stats->pauses_per_min, c.pauses_per_min) << c.name;
    EXPECT_EQ(stats->avg_pause_sec, c.avg) << c.name;
    EXPECT_EQ(stats->longest_pause_sec, c.longest) << c.name;
  }
  // Loud and 16 dB softer windows by turns: the soft ones fall below the threshold one at a time,
  // so there is no pause.
  const auto by_turns = analyze_reference_audio(tone_windows(
      40, [](std::size_t i) { return i % 2 == 0; }, 0.08f));
  ASSERT_TRUE(by_turns);
  EXPECT_EQ(by_turns->pauses_per_min, 0);
  EXPECT_EQ(by_turns->avg_pause_sec, 0);
  EXPECT_EQ(by_turns->longest_pause_sec, 0);
  EXPECT_EQ(by_turns->active_ratio, 0.5);
  // A level that never changes: the threshold lies 6 dB above it, so all of it is one pause.
  const auto flat = analyze_reference_audio(tone_windows(40, [](std::size_t) { return true; }));
  ASSERT_TRUE(flat);
  // No window counts as active, yet there is a record, so a ratio of 0 does not mean that the
  // sound was rejected.
  EXPECT_EQ(flat->active_ratio, 0);
  EXPECT_EQ(flat->longest_pause_sec, 2);
}

TEST(ReferenceAudio, SpeechOverAQuietRoomHasNoBed) {
  // Bursts of tone every other 300 ms over a floor 60 dB down.
  const auto stats = analyze_reference_audio(tone_windows(
      200, [](std::size_t i) { return (i / 6) % 2 == 0; }, 0.0005f));
  ASSERT_TRUE(stats);
  // The floor tone has an amplitude of 0.0005, which is about -69 dB as a root mean square, well
  // under this limit.
  EXPECT_LT(stats->floor_db, -55);
  EXPECT_FALSE(stats->bed_present);
  EXPECT_FALSE(stats->music_likely);
  EXPECT_EQ(stats->music_rel_db, std::nullopt);
  EXPECT_EQ(stats->music_confidence, Confidence::low);
  EXPECT_EQ(stats->pace_confidence, Confidence::medium);
}

TEST(ReferenceAudio, ATonalBedIsMusicANoiseBedIsNot) {
  // The fixed seed repeats the same samples on each run. Both calls of voice_over draw from this
  // one generator, so swapping them would change the samples of each.
  std::mt19937 random(7);
  std::normal_distribution<float> noise(0, 1);
  const auto voice_over = [&](bool tonal_bed) {
    std::vector<float> samples(16'000 * 10);
    for (std::size_t k = 0; k < samples.size(); ++k) {
      const double t = static_cast<double>(k) / 16000.0;
      const bool speaking = std::fmod(t, 0.6) < 0.3;
      // Both beds are about equally loud: 0.02 / √2 is roughly 0.014, the spread of the noise.
      // Only their spectrum differs, so the music verdict cannot come from level alone.
      const double bed = tonal_bed ? 0.02 * std::sin(2 * std::numbers::pi * 220 * t)
                                   : 0.014 * static_cast<double>(noise(random));
      const double speech = speaking ? 0.15 * static_cast<double>(noise(random)) : 0.0;
      samples[k] = static_cast<float>(bed + speech);
    }
    return analyze_reference_audio(samples);
  };
  const auto music = voice_over(true);
  ASSERT_TRUE(music);
  EXPECT_TRUE(music->bed_present);
  // A single tone gathers its energy at one frequency, which gives a low flatness; noise spreads
  // it and lands above the same mark below.
  EXPECT_LT(music->bed_flatness, 0.12);
  EXPECT_TRUE(music->music_likely);
  ASSERT_TRUE(music->music_rel_db);
  // The music level is relative to the speech, so it is negative when the bed is softer than the
  // voice.
  EXPECT_EQ(*music->music_rel_db, round2(music->floor_db - music->speech_db));
  EXPECT_EQ(music->pace_confidence, Confidence::low);

  const auto hiss = voice_over(false);
  ASSERT_TRUE(hiss);
  EXPECT_TRUE(hiss->bed_present);
  EXPECT_GT(hiss->bed_flatness, 0.12);
  EXPECT_FALSE(hiss->music_likely);
  EXPECT_EQ(hiss->music_rel_db, std::nullopt);
}

TEST(SyllablePeaks, PeaksCloserThan120MsCountOnce) {
  // 10 ms levels: a quiet −60 dB with three-window bursts at −10 dB.
  const auto peaks_apart = [](std::size_t gap) {
    std::vector<double> levels(80, -60.0);
    // The gap runs from start to start: 10 windows are 100 ms and merge into one peak, 13 are 130
    // ms and stay two.
    for (const std::size_t start : {20ul, 20 + gap}) {
      for (std::size_t k = start; k < start + 3; ++k) {
        levels[k] = -10;
      }
    }
    return count_syllable_peaks(levels, -40);
  };
  EXPECT_EQ(peaks_apart(10), 1u);
  EXPECT_EQ(peaks_apart(13), 2u);
  // Below the speech threshold nothing counts.
  std::vector<double> low(80, -60.0);
  // This burst stands 15 dB above its surroundings but stays under the threshold of -40.
  low[40] = low[41] = low[42] = -45;
  EXPECT_EQ(count_syllable_peaks(low, -40), 0u);
  // Two levels give no peak, although both lie above the threshold.
  EXPECT_EQ(count_syllable_peaks(std::vector<double>{0, 10}, -40), 0u);
}

}  // namespace
}  // namespace zorvik::reference
