// Beat detection: the FFT against a plain DFT, the PCM conversion, and the whole analysis on
// click tracks made by the real ffmpeg at a known tempo.
#include "sound/beats.hpp"
#include "sound/pcm_fft.hpp"
#include "sound/sound_test_support.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;

TEST(Fft, MatchesAPlainDft) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> value(-1, 1);
  for (const std::size_t n : {1u, 2u, 8u, 64u, 1024u}) {
    std::vector<double> re(n);
    std::vector<double> im(n);
    for (std::size_t i = 0; i < n; ++i) {
      re[i] = value(random);
      im[i] = value(random);
    }
    const auto in_re = re;
    const auto in_im = im;
    fft_radix2(re, im);
    for (std::size_t k = 0; k < n; ++k) {
      double sum_re = 0;
      double sum_im = 0;
      for (std::size_t t = 0; t < n; ++t) {
        const double angle =
            -2 * std::numbers::pi * static_cast<double>(k * t) / static_cast<double>(n);
        sum_re += in_re[t] * std::cos(angle) - in_im[t] * std::sin(angle);
        sum_im += in_re[t] * std::sin(angle) + in_im[t] * std::cos(angle);
      }
      ASSERT_NEAR(re[k], sum_re, 1e-9) << n << " " << k;
      ASSERT_NEAR(im[k], sum_im, 1e-9) << n << " " << k;
    }
  }
  std::vector<double> impulse_re(1024, 0.0);
  std::vector<double> impulse_im(1024, 0.0);
  impulse_re[0] = 1;
  fft_radix2(impulse_re, impulse_im);
  for (std::size_t k = 0; k < 1024; ++k) {
    ASSERT_EQ(impulse_re[k], 1.0);
    ASSERT_EQ(impulse_im[k], 0.0);
  }
}

TEST(Pcm, TheFirstChannelAsFloats) {
  const std::string bytes("\x00\x80\xFF\x7F", 4);
  EXPECT_EQ(pcm_s16_first_channel_f32(bytes, 2), (std::vector<float>{-1.0F, 0.999969482421875F}));
  EXPECT_EQ(pcm_s16_first_channel_f32(bytes, 4), std::vector<float>{-1.0F});
  EXPECT_EQ(pcm_s16_first_channel_f32(bytes.substr(0, 3), 2), std::vector<float>{-1.0F});
}

TEST(BeatAnalysis, ShortAndEmptySignals) {
  const std::vector<float> tiny(1000, 0.5F);
  const auto none = detect_beats(tiny);
  EXPECT_EQ(none.bpm, 0);
  EXPECT_TRUE(none.beats.empty());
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
    EXPECT_EQ(grid->beats[i], std::round(grid->beats[i] * 1000) / 1000);
  }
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
    EXPECT_NEAR(grid->bpm, bpm, bpm * 0.003) << bpm;
    ASSERT_GE(grid->beats.size(), static_cast<std::size_t>(16 / period) - 2) << bpm;
    for (std::size_t i = 1; i < grid->beats.size(); ++i) {
      EXPECT_NEAR(grid->beats[i] - grid->beats[i - 1], period, 0.02) << bpm << " " << i;
    }
  }
}

TEST_F(MusicBeats, SilenceShortFilesAndMissingOnes) {
  const fs::path silence = temp() / "silence.wav";
  ASSERT_TRUE(testing::make_media(silence, "anullsrc=r=44100:cl=mono", {"-t", "5"}));
  const auto quiet = music_beats(silence.string());
  ASSERT_TRUE(quiet) << quiet.error().message;
  EXPECT_EQ(quiet->bpm, 0);
  EXPECT_TRUE(quiet->beats.empty());
  EXPECT_EQ(quiet->duration_sec, 5);

  const fs::path half = temp() / "half.wav";
  ASSERT_TRUE(testing::make_media(half, "sine=frequency=440:duration=0.5", {}));
  const auto too_short = music_beats(half.string());
  ASSERT_FALSE(too_short);
  EXPECT_STREQ(too_short.error().code, "invalid_request");
  EXPECT_EQ(too_short.error().message, "เพลงนี้สั้นเกินไป หรือไม่มีเสียง");

  for (const fs::path& missing : {temp() / "gone.mp3", temp()}) {
    const auto refused = music_beats(missing.string());
    ASSERT_FALSE(refused);
    EXPECT_STREQ(refused.error().code, "not_found");
    EXPECT_EQ(refused.error().message, "ไม่พบไฟล์ " + missing.string() + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว");
  }
  write(temp() / "text.mp3", "not audio");
  EXPECT_STREQ(music_beats((temp() / "text.mp3").string()).error().code, "ffmpeg_failed");
}

}  // namespace
}  // namespace zorvik::sound
