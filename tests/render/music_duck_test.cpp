// The music bed's ducking and fades, the bed under bumpers and the walk over a sound effect's
// hits; the worked example is also played through the real ffmpeg.
#include "render/music_duck.hpp"

#include "core/subprocess.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

// A duck of nullopt keeps the level constant. The fades stay at Music's defaults, which the
// expected chains show as 1 s in and 1.5 s out.
Music bed(double gain, std::optional<double> duck, std::vector<TimeSpan> speech) {
  Music music;
  music.file = "m.mp3";
  music.gain = gain;
  music.duck_gain = duck;
  music.speech = std::move(speech);
  return music;
}

// Speech from 10 to 12 s, level 0.5, duck level 0.2: the drop of 0.3 is scaled by the smaller of
// two ramps. The first rises from 9.75 to 10, so the bed is down when speech starts; the second
// holds 1 until 12 and reaches 0 at 12.6. At 9.875 the level is 0.5 - 0.3 * 0.5 = 0.35. The fade
// out starts at 60 - 1.5 = 58.5.
constexpr std::string_view kWorkedExample =
    "[3:a:0]atrim=duration=60.000,asetpts=PTS-STARTPTS,aresample=48000,"
    "aformat=sample_fmts=fltp:channel_layouts=stereo,"
    "volume='0.5-0.3*(min(clip((t-9.75)/0.250,0,1),clip((12.6-t)/0.600,0,1)))':eval=frame,"
    "afade=t=in:st=0:d=1.000,afade=t=out:st=58.500:d=1.500[mus]";

TEST(MusicDuck, TheWorkedExampleByteForByte) {
  EXPECT_EQ(music_duck_chain(bed(0.5, 0.2, {{10, 12}}), 3, 60), kWorkedExample);
}

TEST(MusicDuck, ConstantLevelAndScaledFades) {
  // No duck level: the level stays, speech or not.
  EXPECT_EQ(music_duck_chain(bed(0.5, std::nullopt, {{1, 2}}), 1, 10),
            "[1:a:0]atrim=duration=10.000,asetpts=PTS-STARTPTS,aresample=48000,"
            "aformat=sample_fmts=fltp:channel_layouts=stereo,volume='0.5':eval=frame,"
            "afade=t=in:st=0:d=1.000,afade=t=out:st=8.500:d=1.500[mus]");
  // Fades of 5 s each on a 4 s bed are scaled to 2 s; fades of 0 write none.
  Music long_fades = bed(1, 0.2, {});
  // Unscaled, the two fades would need 10 s; at 2 s each they meet in the middle without
  // overlapping.
  long_fades.fade_in_ms = 5000;
  long_fades.fade_out_ms = 5000;
  EXPECT_TRUE(music_duck_chain(long_fades, 1, 4)
                  .ends_with("volume='1':eval=frame,afade=t=in:st=0:d=2.000,"
                             "afade=t=out:st=2.000:d=2.000[mus]"));
  // The duck level 0.2 has no effect here either: without speech the volume is a plain constant.
  Music no_fades = bed(1, 0.2, {});
  no_fades.fade_in_ms = 0;
  no_fades.fade_out_ms = 0;
  EXPECT_TRUE(music_duck_chain(no_fades, 1, 4).ends_with("volume='1':eval=frame[mus]"));
}

// The intro's sound counts as speech from 0 to 2, so its ramp starts at -0.25 and the bed is
// already down at 0. Body speech at 3 to 4 moves by the intro's 2 s to 5 to 6, giving 4.75 and
// 6.6. The total is 2 + 10 + 1 = 13.
TEST(MusicDuck, UnderBumpersTheBedDucksUnderTheirOwnSound) {
  BumperFacts intro;
  intro.length = 2;
  intro.has_audio = true;
  BumperFacts outro;
  outro.length = 1;
  outro.still = true;  // an image: nothing to duck under
  const auto chain =
      bumper_music_chain(4, bed(0.5, 0.2, {{3, 4}}), intro, outro, /*total=*/13, /*body=*/10);
  ASSERT_TRUE(chain);
  EXPECT_EQ(*chain,
            "[4:a:0]atrim=duration=13.000,asetpts=PTS-STARTPTS,aresample=48000,"
            "aformat=sample_fmts=fltp:channel_layouts=stereo,"
            "volume='0.5-0.3*(min(clip((t--0.25)/0.250,0,1),clip((2.6-t)/0.600,0,1))+"
            "min(clip((t-4.75)/0.250,0,1),clip((6.6-t)/0.600,0,1)))':eval=frame,"
            "afade=t=in:st=0:d=1.000,afade=t=out:st=11.500:d=1.500[mus]");
  EXPECT_EQ(bumper_music_chain(4, std::nullopt, intro, outro, 13, 10), std::nullopt);
}

// With a length of 5, the hit at 1 takes gain 0.5, the one at 2 is dropped for its gain of 0, and
// the one at 3 has no entry in gains and falls back to 0.8. The times -1, NAN and 9 are passed
// over, yet position still moves beyond them to the end.
TEST(SfxHits, GainsReplaceTheGainHitByHit) {
  Sfx sfx;
  sfx.at = {1, 2, 3, -1, NAN, 9};
  sfx.gain = 0.8;
  sfx.gains = std::vector<double>{0.5, 0};
  std::vector<SfxHit> hits;
  std::size_t position = 0;
  while (const auto hit = next_sfx_hit(sfx, position, 5)) {
    hits.push_back(*hit);
  }
  EXPECT_EQ(hits, (std::vector<SfxHit>{{1, 0.5}, {3, 0.8}}));
  EXPECT_EQ(position, sfx.at.size());
}

// Decoded as 8 kHz mono floats.
std::vector<float> decode(const std::vector<std::string>& input_and_graph) {
  core::SubprocessOptions options;
  options.program = media::testing::real_ffmpeg().string();
  options.args = {"-v", "error", "-nostdin"};
  options.args.insert(options.args.end(), input_and_graph.begin(), input_and_graph.end());
  options.args.insert(options.args.end(), {"-ac", "1", "-ar", "8000", "-f", "f32le", "-"});
  options.stdout_options = core::OutputOptions::captured();
  auto result = core::run(std::move(options));
  if (!result || !result->success()) {
    ADD_FAILURE() << "ffmpeg failed: " << (result ? result->stderr_text : "");
    return {};
  }
  // The output is raw bytes in a string, so they are copied into floats rather than read in place;
  // the division drops an incomplete last sample.
  std::vector<float> samples(result->stdout_text.size() / sizeof(float));
  std::memcpy(samples.data(), result->stdout_text.data(), samples.size() * sizeof(float));
  return samples;
}

// Takes seconds; 8000 must match the rate that decode asks for. A window past the end of the
// samples gives 0.
double rms(const std::vector<float>& samples, double from, double to) {
  const auto first = static_cast<std::size_t>(from * 8000);
  const auto last = std::min(samples.size(), static_cast<std::size_t>(to * 8000));
  double sum = 0;
  for (std::size_t i = first; i < last; ++i) {
    sum += double{samples[i]} * samples[i];
  }
  return last > first ? std::sqrt(sum / static_cast<double>(last - first)) : 0;
}

// The windows avoid the ramps: 4 to 9 lies between the fade in and the duck at 9.75, 14 to 20
// after the release ends at 12.6.
TEST(MusicDuck, TheWorkedExampleRunsAndDucksUnderSpeech) {
  // Inputs 0 to 2 are silence so that the tone is input 3, as in the example.
  std::vector<std::string> args;
  for (int i = 0; i < 3; ++i) {
    args.insert(args.end(), {"-f", "lavfi", "-i", "anullsrc=r=48000:cl=stereo"});
  }
  args.insert(args.end(), {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=70",
                           "-filter_complex", std::string(kWorkedExample), "-map", "[mus]"});
  const auto samples = decode(args);
  ASSERT_NEAR(static_cast<double>(samples.size()) / 8000, 60.0, 0.01);
  const double open = rms(samples, 4, 9);
  const double ducked = rms(samples, 10, 12);
  // Guards the ratios below, which mean nothing if the tone is missing.
  ASSERT_GT(open, 0.01);
  EXPECT_NEAR(ducked / open, 0.4, 0.01);  // 0.2 under speech against 0.5
  EXPECT_NEAR(rms(samples, 14, 20) / open, 1.0, 0.01);
  EXPECT_LT(rms(samples, 0, 0.05), open / 4);   // fading in
  EXPECT_LT(rms(samples, 59.9, 60), open / 4);  // fading out
}

}  // namespace
}  // namespace zorvik::render
