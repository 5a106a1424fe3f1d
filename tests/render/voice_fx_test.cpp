// The main sound graph: what each of its sources adds, the effect windows and their widening,
// and a graph holding every kind of source and all nine effects run through the real ffmpeg.
#include "render/voice_fx.hpp"

#include "core/scoped_temp_folder.hpp"
#include "core/subprocess.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::render {
namespace {

// Builds filter graphs with voice_fx_chain and checks their text, then has ffmpeg run one to prove
// that it parses and gives the right length. In the graph, original speech, dub and voice-overs
// are mixed into one bus, the effect windows are cut from that bus and crossfaded over it, and
// music and sound effects join afterwards. Input numbers given to the chain must match the order
// of ffmpeg's inputs, where 0 is the main sound.
bool holds(const std::string& graph, std::string_view piece) {
  return graph.find(piece) != std::string::npos;
}

// Speech and effect windows only. A missing graph becomes an empty string, which then fails the
// text checks.
std::string graph_of(const std::vector<VoiceFx>& windows, double total = 10) {
  return voice_fx_chain(total, std::nullopt, {}, std::nullopt, {}, windows).value_or("");
}

TEST(VoiceFxChain, NothingToDoGivesNoGraph) {
  EXPECT_EQ(voice_fx_chain(10, std::nullopt, {}, std::nullopt, {}, {}), std::nullopt);
  // Items that cannot be placed add nothing either.
  Sfx late;
  late.at = {12};
  late.gain = 1;
  const std::vector<SfxInput> sfx{{std::nullopt, &late}};
  // With a total of 10 s, the hit at 12 and the voice-over at 10.5 start too late, and the window
  // lasts 0.09 s, under the 0.1 s minimum.
  EXPECT_EQ(voice_fx_chain(10, std::nullopt, sfx, std::nullopt, {{3, 10.5, 1}},
                           {{2, 2.09, VoiceEffect::echo}}),
            std::nullopt);
}

TEST(VoiceFxChain, OneWindowWidenedAndCrossfadedOverTheDrySpeech) {
  // The window grows by 0.04 s on each side, to 0.96 and 1.14, which is 0.18 s long and so fades
  // out from 0.14. With the echo's 0.8 s tail it lasts 0.98 s and is delayed by 0.96 * 48000 =
  // 46080 samples. The dry volume mirrors the fades: at 0.98 s both are at half, and the mix adds
  // them without scaling. Small 256-sample frames matter because the volume is worked out once per
  // frame.
  EXPECT_EQ(graph_of({{1, 1.1, VoiceEffect::echo}}),
            "[0:a:0]asplit=2[vfd][vfw0];"
            "[vfd]asetnsamples=n=256:p=0,volume='max(0,1-(clip((t-0.96)/0.04,0,1)*"
            "clip((1.14-t)/0.04,0,1)))':eval=frame[vfdry];"
            "[vfw0]atrim=start=0.96:end=1.14,asetpts=PTS-STARTPTS,afade=t=in:st=0:d=0.04,"
            "afade=t=out:st=0.14:d=0.04,apad=pad_dur=0.8,aecho=0.8:0.88:140|280|420:0.45|0.28|0.16,"
            "atrim=duration=0.98,afade=t=out:st=0.9:d=0.08,adelay=delays=46080S:all=1[vfx0];"
            "[vfdry][vfx0]amix=inputs=2:duration=first:normalize=0:dropout_transition=0,"
            "atrim=duration=10.000[vsp];"
            "[vsp]atrim=duration=10.000[amain]");
}

TEST(VoiceFxChain, WindowsMeetAtMidpointsAndShortOnesGo) {
  // 0.03 s apart: each widened only to the midpoint 2.015.
  const auto close = graph_of({{2.03, 3, VoiceEffect::robot}, {1, 2, VoiceEffect::deep}});
  // The windows are passed in reverse, yet the earlier one is numbered 0, so they are sorted by
  // start. Full widening would make them overlap between 1.99 and 2.04.
  EXPECT_TRUE(holds(close, "[vfw0]atrim=start=0.96:end=2.015,")) << close;
  EXPECT_TRUE(holds(close, "[vfw1]atrim=start=2.015:end=3.04,")) << close;
  // A window at 0 starts at 0 with no delay; one under 0.1 s is dropped.
  const auto first = graph_of({{0, 0.5, VoiceEffect::phone}, {4, 4.09, VoiceEffect::echo}});
  // Two outputs are the dry speech and one window, so the second window is gone.
  EXPECT_TRUE(holds(first, "asplit=2[vfd][vfw0];")) << first;
  EXPECT_TRUE(holds(first, "clip((t-0)/0.04,0,1)*clip((0.54-t)/0.04,0,1)")) << first;
  EXPECT_TRUE(holds(first, "adelay=delays=0S:all=1[vfx0]")) << first;
  // The last window stops at the end of the sound.
  EXPECT_TRUE(holds(graph_of({{9.5, 10, VoiceEffect::hall}}), "atrim=start=9.46:end=10,"));
}

TEST(VoiceFxChain, EffectsApplyToTheSpeechBusNotToMusicOrEffects) {
  Music music;
  music.file = "m.mp3";
  music.gain = 0.5;
  Sfx riser;
  riser.sound = SfxSound::riser;
  riser.at = {1.0, 5.0};
  riser.gain = 0.7;
  Sfx file_hit;
  file_hit.sound = SfxSound::file;
  file_hit.file = "hit.wav";
  file_hit.at = {1, 2, 3};
  file_hit.gain = 0.8;
  file_hit.gains = std::vector<double>{0.5};  // shorter than `at`: the later hits use `gain`
  file_hit.max_sec = 0.2;
  // The riser has no input number because the graph generates its sound itself. The entries hold
  // pointers, so the Sfx objects must outlive the call.
  const std::vector<SfxInput> sfx{{std::nullopt, &riser}, {2, &file_hit}};
  // Inputs here are 1 for music, 2 for the hit file, 3 for the dub and 4 for the voice-over, which
  // starts at 1.5 s with a gain of 1.2.
  const auto graph = voice_fx_chain(8, MusicBedInput{.input = 1, .music = &music}, sfx,
                                    DubInput{.input = 3, .original_gain = 0.3}, {{4, 1.5, 1.2}},
                                    {{2, 3, VoiceEffect::megaphone}});
  ASSERT_TRUE(graph);
  // The riser is started 1.97 s ahead of its time: 5 s becomes a delay of 3030 ms, and 1 s, which
  // would go below zero, becomes 0. The final mix has seven inputs: speech, music, two risers and
  // three hits.
  const std::vector<std::string_view> in_order{
      "[0:a:0]volume=0.3[orig];",
      "[3:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,apad,"
      "atrim=duration=8.000,asetpts=PTS-STARTPTS[dub];",
      "[4:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,volume=1.2,"
      "adelay=delays=1500:all=1,atrim=duration=8.000[vo0];",
      "[orig][dub][vo0]amix=inputs=3:duration=first:normalize=0:dropout_transition=0,"
      "atrim=duration=8.000[vfbus];[vfbus]asplit=2[vfd][vfw0];",
      "[vsp];[1:a:0]atrim=duration=8.000,",
      ",aformat=sample_fmts=fltp:channel_layouts=stereo,volume=0.7,asplit=2[sx0s0][sx0s1];"
      "[sx0s0]adelay=delays=0:all=1[sx0_0];[sx0s1]adelay=delays=3030:all=1[sx0_1];",
      "[2:a:0]atrim=duration=0.2,afade=t=out:st=0.15:d=0.05,asetpts=PTS-STARTPTS,"
      "aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,asplit=3[sx1s0][sx1s1]"
      "[sx1s2];[sx1s0]volume=0.5,adelay=delays=1000:all=1[sx1_0];"
      "[sx1s1]volume=0.8,adelay=delays=2000:all=1[sx1_1];",
      "[vsp][mus][sx0_0][sx0_1][sx1_0][sx1_1][sx1_2]amix=inputs=7:duration=first:normalize=0:"
      "dropout_transition=0,atrim=duration=8.000[amain]"};
  std::size_t at = 0;
  for (const auto piece : in_order) {
    // Each search starts where the previous piece ended, so the order is checked while text
    // between pieces is allowed.
    const auto found = graph->find(piece, at);
    ASSERT_NE(found, std::string::npos) << piece << "\n in " << *graph;
    at = found + piece.size();
  }
  // The last piece must also end the graph, so nothing may follow [amain].
  EXPECT_EQ(at, graph->size());
}

TEST(VoiceFxChain, EveryEffectRunsInOneGraphWithEverySource) {
  const zorvik::testing::ScopedTempFolder folder;
  const auto tone = media::testing::make_wav(folder.path() / "tone.wav", 1.0);
  Music music;
  music.file = "m.wav";
  music.gain = 0.4;
  music.duck_gain = 0.1;
  music.speech = {{0.5, 3}};
  Sfx pop;
  pop.sound = SfxSound::pop;
  pop.at = {0.2, 11.9};
  pop.gain = 0.6;
  Sfx file_hit;
  file_hit.sound = SfxSound::file;
  file_hit.file = "hit.wav";
  file_hit.at = {4};
  file_hit.gain = 1;
  std::vector<VoiceFx> windows;
  // Relies on the effects being numbered 0 to 8. Each window lasts 1 s with 0.3 s between them, so
  // none meet after widening, and the last ends at 11.6, inside the 12 s.
  for (int e = 0; e < 9; ++e) {
    windows.push_back({0.2 + e * 1.3, 1.2 + e * 1.3, static_cast<VoiceEffect>(e)});
  }
  const double total = 12;
  const std::vector<SfxInput> sfx{{std::nullopt, &pop}, {2, &file_hit}};
  const auto graph =
      voice_fx_chain(total, MusicBedInput{.input = 1, .music = &music}, sfx,
                     DubInput{.input = 3, .original_gain = 0.5}, {{4, 6, 1}}, windows);
  ASSERT_TRUE(graph);
  core::SubprocessOptions options;
  options.program = media::testing::real_ffmpeg().string();
  options.args = {"-v",
                  "error",
                  "-nostdin",
                  "-f",
                  "lavfi",
                  "-i",
                  "sine=frequency=300:sample_rate=48000:duration=12"};
  // One tone file serves as inputs 1 to 4, for music, hit, dub and voice-over; the generated sine
  // before them is input 0.
  for (int i = 1; i <= 4; ++i) {
    options.args.insert(options.args.end(), {"-i", tone.string()});
  }
  options.args.insert(options.args.end(), {"-filter_complex", *graph, "-map", "[amain]", "-f",
                                           "s16le", "-ac", "2", "-ar", "48000", "-"});
  options.stdout_options = core::OutputOptions::captured();
  const auto result = core::run(std::move(options));
  ASSERT_TRUE(result);
  ASSERT_TRUE(result->success()) << result->stderr_text;
  // 12 s at 48 kHz is 576000 frames of two 16-bit channels, 4 bytes each: exactly 2304000 bytes,
  // although the tone files last only 1 s and an effect may add a tail.
  EXPECT_EQ(result->stdout_text.size(), static_cast<std::size_t>(total * 48000) * 4);
}

}  // namespace
}  // namespace zorvik::render
