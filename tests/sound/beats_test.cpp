// Beat detection: the whole analysis on click tracks made by the real ffmpeg at a known tempo.
#include "sound/beats.hpp"
#include "sound/sound_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;

// These tests check beat detection at two levels. detect_beats gets bare samples and answers even
// a signal that is too short with an empty grid, while music_beats reads a file through ffmpeg and
// turns missing, undecodable or too short input into errors. The click tracks are synthesised with
// a known period, so the tempo and the spacing of the beats can be compared with exact figures.
TEST(BeatAnalysis, ShortAndEmptySignals) {
  const std::vector<float> tiny(1000, 0.5F);
  const auto none = detect_beats(tiny);
  EXPECT_EQ(none.bpm, 0);
  EXPECT_TRUE(none.beats.empty());
  // At 11025 samples a second, 1000 samples last 0.0907 seconds, given as 0.091 after rounding to
  // milliseconds.
  EXPECT_EQ(none.duration_sec, 0.091);
  // Between one and two seconds: too few frames for a tempo.
  const std::vector<float> short_clicks(static_cast<std::size_t>(1.5 * 11025), 0.0F);
  const auto brief = detect_beats(short_clicks);
  EXPECT_EQ(brief.bpm, 0);
  EXPECT_EQ(brief.duration_sec, 1.5);
}

class MusicBeats : public testing::SoundTest {};

TEST_F(MusicBeats, AClickTrackAt120Bpm) {
  const fs::path clicks = temp() / "clicks.wav";
  // The expression sounds a 1 kHz tone for the first 10 ms of each half second, which makes 120
  // clicks a minute and 24 in the 12 seconds.
  ASSERT_TRUE(testing::make_media(
      clicks, "aevalsrc=exprs='lt(mod(t,0.5),0.01)*sin(2*PI*1000*t)':s=44100:d=12", {}));
  const auto grid = music_beats(clicks.string());
  ASSERT_TRUE(grid) << grid.error().message;
  EXPECT_NEAR(grid->bpm, 120, 0.5);
  EXPECT_EQ(grid->duration_sec, 12);
  ASSERT_GE(grid->beats.size(), 20u);
  ASSERT_EQ(grid->strength.size(), grid->beats.size());
  for (std::size_t i = 1; i < grid->beats.size(); ++i) {
    EXPECT_NEAR(grid->beats[i] - grid->beats[i - 1], 0.5, 0.02) << i;
    // Beat times lie on whole milliseconds, so rounding one again must not change it.
    EXPECT_EQ(grid->beats[i], std::round(grid->beats[i] * 1000) / 1000);
  }
  // Strengths are scaled to the strongest beat, which is therefore exactly 1.
  EXPECT_EQ(*std::ranges::max_element(grid->strength), 1.0);
  // The same file again: the same answer.
  EXPECT_EQ(music_beats(clicks.string())->beats, grid->beats);
}

// The tempo prior and the window of lags hold across the tempos music has: a slow track is not
// doubled, a fast one not halved, each within 0.3 %, its beats one period apart.
TEST_F(MusicBeats, ClickTracksFromSlowToFastKeepTheirTempo) {
  for (const double bpm : {60.0, 90.0, 120.0, 174.0}) {
    const double period = 60.0 / bpm;
    const fs::path clicks = temp() / ("clicks-" + std::to_string(static_cast<int>(bpm)) + ".wav");
    ASSERT_TRUE(testing::make_media(clicks,
                                    "aevalsrc=exprs='lt(mod(t," + std::to_string(period) +
                                        "),0.01)*sin(2*PI*1000*t)':" + "s=44100:d=16",
                                    {}));
    const auto grid = music_beats(clicks.string());
    ASSERT_TRUE(grid) << bpm << " " << grid.error().message;
    // The tolerance grows with the tempo, from 0.18 at 60 to about 0.52 at 174, far too narrow for
    // a doubled or halved tempo to pass.
    EXPECT_NEAR(grid->bpm, bpm, bpm * 0.003) << bpm;
    // Two beats may be missing at the edges: at 174 a minute the period is 0.345 seconds, 16
    // seconds hold 46 periods, and at least 44 beats are required.
    ASSERT_GE(grid->beats.size(), static_cast<std::size_t>(16 / period) - 2) << bpm;
    for (std::size_t i = 1; i < grid->beats.size(); ++i) {
      EXPECT_NEAR(grid->beats[i] - grid->beats[i - 1], period, 0.02) << bpm << " " << i;
    }
  }
}

TEST_F(MusicBeats, SilenceShortFilesAndMissingOnes) {
  const fs::path silence = temp() / "silence.wav";
  ASSERT_TRUE(testing::make_media(silence, "anullsrc=r=44100:cl=mono", {"-t", "5"}));
  // Silence of sufficient length is a valid answer without a tempo, not an error.
  const auto quiet = music_beats(silence.string());
  ASSERT_TRUE(quiet) << quiet.error().message;
  EXPECT_EQ(quiet->bpm, 0);
  EXPECT_TRUE(quiet->beats.empty());
  EXPECT_EQ(quiet->duration_sec, 5);

  const fs::path half = temp() / "half.wav";
  ASSERT_TRUE(testing::make_media(half, "sine=frequency=440:duration=0.5", {}));
  // Half a second is refused here, although detect_beats itself answers such a short signal with
  // an empty grid.
  const auto too_short = music_beats(half.string());
  ASSERT_FALSE(too_short);
  EXPECT_STREQ(too_short.error().code, "invalid_request");
  EXPECT_EQ(too_short.error().message, "เพลงนี้สั้นเกินไป หรือไม่มีเสียง");

  // The second path is an existing folder, which is reported as not found just like a missing
  // file.
  for (const fs::path& missing : {temp() / "gone.mp3", temp()}) {
    const auto refused = music_beats(missing.string());
    ASSERT_FALSE(refused);
    EXPECT_STREQ(refused.error().code, "not_found");
    EXPECT_EQ(refused.error().message, "ไม่พบไฟล์ " + missing.string() + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว");
  }
  write(temp() / "text.mp3", "not audio");
  // The file exists but cannot be decoded, so the failure is ffmpeg's and not the one for songs
  // that are too short.
  EXPECT_STREQ(music_beats((temp() / "text.mp3").string()).error().code, "ffmpeg_failed");
}

}  // namespace
}  // namespace zorvik::sound
