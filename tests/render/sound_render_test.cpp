// The render's sound end to end with the real ffmpeg: loudness normalisation through the sound
// graph, where the mix happens (its own pass into "mix.wav", or inside the composition when
// bumpers are joined), the bumpers' lengths, and the checks of the sound sources.
#include "core/jobs.hpp"
#include "media/ffmpeg_text.hpp"
#include "render/render_command.hpp"
#include "render/render_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using testing::job_context;
using testing::RenderTest;

// The job id is fixed, so the work folder is ".render/render-sound" in the project, the place
// where the tests look for temporary files. It matches the name given to job_context. Tests that
// check for files kept in that folder after the render must pass keep_temp as true.
MediaRenderRequest sound_request(Edl edl, const fs::path& project, const fs::path& out,
                                 RenderQuality quality, bool keep_temp = false) {
  return MediaRenderRequest{.project_dir = project.string(),
                            .edl = std::move(edl),
                            .out_path = out.string(),
                            .options = RenderOptions{.quality = quality, .keep_temp = keep_temp},
                            .job_id = "render-sound"};
}

Music music_of(const fs::path& file, double gain) {
  Music music;
  music.file = file.string();
  music.gain = gain;
  return music;
}

// Compares whole arguments, not parts of them: "info" matches only an argument that is exactly
// that word, and a file has to be given in the form of ffmpeg_file_arg to be found.
bool has_arg(const media::testing::FakeRun& run, std::string_view arg) {
  return std::ranges::find(run.args, arg) != run.args.end();
}

// The ffmpeg runs whose arguments hold `arg`.
std::size_t runs_with(const std::vector<media::testing::FakeRun>& runs, std::string_view arg) {
  // Counts runs and not occurrences, so a run that holds the argument twice still counts once.
  return static_cast<std::size_t>(
      std::ranges::count_if(runs, [&](const auto& run) { return has_arg(run, arg); }));
}

fs::path make_png(const fs::path& file) {
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=red:size=64x36", "-frames:v", "1", file.string()});
  return file;
}

TEST_F(RenderTest, MusicAnEffectAndAVoiceLineAreNormalisedToMinus14Lufs) {
  const auto clip = media::testing::make_clip(dir() / "talk.mp4", {.seconds = 6, .rate = 25});
  // The music differs from the output on purpose: 2 s against 5 s, and 44100 Hz against the 48000
  // Hz expected of the finished file.
  const auto music = media::testing::make_wav(dir() / "music.wav", 2.0, 44100, 2);
  fs::create_directories(project() / "sounds");
  media::testing::make_wav(project() / "sounds" / "hit.wav", 0.5);
  const auto line = media::testing::make_wav(dir() / "line.wav", 1.0);

  // The ranges give 3 + 2 = 5 s of output; the half second of source between them is left out. The
  // durations checked below rest on this sum.
  auto edl = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 3}, {"s1", 3.5, 5.5}}, 160, 90, 25);
  edl.music = music_of(music, 0.5);
  edl.music->duck_gain = 0.2;
  edl.music->speech = {{0.5, 2}};
  Sfx hit;
  hit.sound = SfxSound::file;
  hit.file = "sounds/hit.wav";  // relative to the project
  // One effect entry holds two times, so the same file is heard twice in the mix.
  hit.at = {1, 3.5};
  hit.gain = 1;
  edl.sfx.push_back(hit);
  VoiceClip voice;
  voice.file = line.string();
  voice.at = 2;
  edl.voice.push_back(voice);

  const fs::path out = project() / "normalised.mp4";
  // The variable has to be set before the render starts, as it is what makes the render print the
  // mix arguments that are searched for below.
  const media::testing::ScopedEnv debug("ZV_RENDER_DEBUG", "1");
  ::testing::internal::CaptureStderr();
  const auto result = media_render(sound_request(edl, project(), out, RenderQuality::final),
                                   project(), job_context("render-sound"));
  // The capture ends before the first ASSERT. An ASSERT that fails returns from the test at once,
  // and stderr would otherwise stay captured.
  const std::string printed = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");

  EXPECT_NEAR(testing::integrated_loudness(out), -14.0, 1.0);
  const auto facts = testing::stream_facts(out);
  EXPECT_NEAR(facts.duration, 5.0, 0.05);
  EXPECT_EQ(facts.sample_rate, 48000u);
  EXPECT_EQ(facts.channels, 2u);
  EXPECT_DOUBLE_EQ(result->expected_duration, 5.0);

  // Measured through the graph, mixed in a pass of its own, joined to the copied picture.
  const auto runs = fake().runs_of("ffmpeg");
  const fs::path work = project() / ".render" / "render-sound";
  EXPECT_EQ(runs_with(runs, media::ffmpeg_file_arg(work / "mix.wav")), 2u);  // written, read
  // The composition writes this file and the final join reads it, which makes two runs, the same
  // pattern as for the mix.
  EXPECT_EQ(runs_with(runs, media::ffmpeg_file_arg(work / "picture.mp4")), 2u);
  // The measuring pass is known by two arguments together: the "info" log level, at which loudnorm
  // prints its figures, and the "null" output, as the pass writes no media.
  const auto measure = std::ranges::find_if(
      runs, [](const auto& run) { return has_arg(run, "info") && has_arg(run, "null"); });
  // The iterator is dereferenced below, so the test has to stop here if no such run was found.
  ASSERT_NE(measure, runs.end());
  // The label and the effect file show that the loudness is taken from the whole mix and not from
  // the body's sound alone. The path also shows that the relative "sounds/hit.wav" was resolved
  // against the project folder.
  EXPECT_TRUE(has_arg(*measure, "[aout]"));
  EXPECT_TRUE(has_arg(*measure, media::ffmpeg_file_arg(project() / "sounds" / "hit.wav")));
  EXPECT_NE(printed.find("MIX ARGS: [\"-hide_banner\",\"-nostdin\",\"-y\""), std::string::npos)
      << printed;
  // The figures of the first pass must come back as options of loudnorm in the mix pass; this one
  // is the measured integrated loudness.
  EXPECT_NE(printed.find("measured_I="), std::string::npos) << printed;
}

TEST_F(RenderTest, AnIntroPutsTheMixInTheCompositionWithNoMixFile) {
  const auto clip = media::testing::make_clip(dir() / "body.mp4", {.seconds = 2, .rate = 25});
  // A video intro asked to last 10 s that lasts 1 s lasts 1 s; the outro is a still image.
  const auto intro = media::testing::make_clip(
      dir() / "intro.mp4", {.width = 320, .height = 180, .seconds = 1, .rate = 30});
  const auto outro = make_png(dir() / "outro.png");
  const auto music = media::testing::make_wav(dir() / "music.wav", 1.0);

  auto edl = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 2}}, 160, 90, 25);
  // 10 s are asked for, but the clip has only 1 s, so intro_duration must come out as 1.0. The
  // still outro has no length of its own and takes the 0.5 s given, so the total is 1 + 2 + 0.5 =
  // 3.5 s.
  edl.intro = Bumper{.file = intro.string(), .duration = 10};
  edl.outro = Bumper{.file = outro.string(), .duration = 0.5};
  edl.music = music_of(music, 0.3);
  edl.music->under_bumpers = true;
  edl.voice_fx.push_back({0.5, 1.2, VoiceEffect::hall});

  const fs::path out = project() / "bumpered.mp4";
  // keep_temp is true here, so that the work folder can be inspected after the render.
  const auto result = media_render(sound_request(edl, project(), out, RenderQuality::draft, true),
                                   project(), job_context("render-sound"));
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  EXPECT_DOUBLE_EQ(result->intro_duration, 1.0);
  EXPECT_DOUBLE_EQ(result->expected_duration, 3.5);
  const auto facts = testing::stream_facts(out);
  EXPECT_NEAR(facts.duration, 3.5, 0.06);
  // The intro is 320x180 at 30 fps, yet the output keeps the 160x90 of the edit list: bumpers are
  // fitted to the body, not the other way round.
  EXPECT_EQ(facts.width, 160u);
  EXPECT_EQ(facts.height, 90u);
  // The length of the sound is checked by its samples as well as by the file's duration, since a
  // sound track that ends early can hide behind a longer picture. The 0.03 s allowed is 1440
  // samples.
  EXPECT_NEAR(static_cast<double>(facts.samples) / 48000, 3.5, 0.03);

  const fs::path work = project() / ".render" / "render-sound";
  // This file shows that the folder was really kept. Without it, the two absences checked next
  // could simply come from a cleanup.
  EXPECT_TRUE(fs::is_regular_file(work / "base.mov"));
  EXPECT_FALSE(fs::exists(work / "mix.wav"));
  EXPECT_FALSE(fs::exists(work / "picture.mp4"));
  const auto runs = fake().runs_of("ffmpeg");
  // Draft: no measure pass; the composition maps the joined picture and sound.
  EXPECT_EQ(runs_with(runs, "info"), 0u);
  // One run holds both labels: picture and sound leave the same composition, so no later join is
  // needed.
  ASSERT_EQ(runs_with(runs, "[vcat]"), 1u);
  EXPECT_EQ(runs_with(runs, "[aout]"), 1u);
}

TEST_F(RenderTest, MusicAloneIsMixedInASeparatePass) {
  const auto clip = media::testing::make_clip(dir() / "body.mp4", {.seconds = 1, .rate = 25});
  // Half a second is long enough for a music bed; it repeats under the whole output.
  const auto music = media::testing::make_wav(dir() / "short.wav", 0.5);
  auto edl = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 1}}, 160, 90, 25);
  edl.music = music_of(music, 1);
  // With normalisation off, the music is the only thing left that asks for a mix, so the separate
  // pass seen below is due to it alone.
  edl.audio.loudnorm = false;
  const fs::path out = project() / "music.mp4";
  const auto result = media_render(sound_request(edl, project(), out, RenderQuality::preview, true),
                                   project(), job_context("render-sound"));
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  const fs::path work = project() / ".render" / "render-sound";
  EXPECT_TRUE(fs::is_regular_file(work / "mix.wav"));
  EXPECT_TRUE(fs::is_regular_file(work / "picture.mp4"));
  const auto facts = testing::stream_facts(out);
  EXPECT_NEAR(facts.duration, 1.0, 0.05);
  EXPECT_EQ(facts.audio_codec, "aac");
  // The picture of the segments goes out unchanged: copied into "picture.mp4", then joined.
  EXPECT_EQ(runs_with(fake().runs_of("ffmpeg"), "copy"), 3u);  // join, composition, final join
}

// One broken sound source and the error it must give. The change is applied to a working edit
// list, so it is the only reason to fail; the name is used only in the failure output. The message
// is compared as a whole, including the path, so a change of wording has to be made here too.
struct SourceCase {
  const char* name;
  std::function<void(Edl&)> change;
  const char* code;
  std::string message;
};

TEST_F(RenderTest, SoundSourcesAreCheckedBeforeAnythingIsCut) {
  const auto clip = media::testing::make_clip(dir() / "body.mp4", {.seconds = 1, .rate = 25});
  const auto tone = media::testing::make_wav(dir() / "tone.wav", 1.0);
  // 0.4 s is refused as music while the 0.5 s bed of the test above is accepted, so the shortest
  // length allowed lies between the two.
  const auto short_tone = media::testing::make_wav(dir() / "short.wav", 0.4);
  // This clip exists and has a picture but no sound, so it reaches the check for sound instead of
  // stopping at the one for a missing file.
  const auto silent = media::testing::make_clip(dir() / "silent.mp4", {.audio = false});
  // This path is never created. The cases capture it and the other files by reference, so these
  // have to stay declared before the table.
  const fs::path gone = dir() / "gone.wav";
  const std::string gone_text = gone.string();
  const SourceCase cases[] = {
      {"intro image missing",
       [&](Edl& e) { e.intro = Bumper{.file = (dir() / "no.png").string(), .duration = 1}; },
       "invalid_edl", "ไม่พบไฟล์ Intro: " + (dir() / "no.png").string()},
      {"outro clip missing",
       [&](Edl& e) { e.outro = Bumper{.file = (dir() / "no.mp4").string(), .duration = {}}; },
       "not_found",
       "ไม่พบไฟล์คลิป Outro: " + (dir() / "no.mp4").string() +
           " (ย้ายหรือลบไปแล้ว? เลือกใหม่ในสไตล์ของช่อง)"},
      {"intro without picture",
       [&](Edl& e) { e.intro = Bumper{.file = tone.string(), .duration = {}}; }, "invalid_edl",
       "คลิป Intro ไม่มีภาพ: " + tone.string()},
      {"music missing", [&](Edl& e) { e.music = music_of(gone, 1); }, "not_found",
       "ไม่พบไฟล์เพลง: " + gone_text + " (ย้ายหรือลบไปแล้ว? เพิ่มเพลงใหม่ในหน้าเพลง & เสียงประกอบ)"},
      {"music too short", [&](Edl& e) { e.music = music_of(short_tone, 1); }, "invalid_edl",
       "ไฟล์เพลงไม่มีเสียงหรือสั้นเกินไป: " + short_tone.string()},
      {"effect file missing",
       [&](Edl& e) {
         Sfx sfx;
         sfx.sound = SfxSound::file;
         sfx.file = gone_text;
         sfx.at = {0.5};
         sfx.gain = 1;
         e.sfx.push_back(sfx);
       },
       "not_found",
       "ไม่พบไฟล์เสียงประกอบ: " + gone_text +
           " (ย้ายหรือลบไปแล้ว? เปลี่ยนเสียงในขั้นตกแต่ง หรือกด \"สแกนใหม่\" ที่ ตั้งค่า → คลังเสียงในเครื่อง)"},
      {"effect file without sound",
       [&](Edl& e) {
         Sfx sfx;
         sfx.sound = SfxSound::file;
         sfx.file = silent.string();
         sfx.at = {0.5};
         sfx.gain = 1;
         e.sfx.push_back(sfx);
       },
       "invalid_edl", "ไฟล์เสียงประกอบไม่มีเสียง: " + silent.string()},
      {"dub missing", [&](Edl& e) { e.dub = Dub{.file = gone_text, .original_gain = 0}; },
       "not_found", "ไม่พบไฟล์เสียงพากย์: " + gone_text + " (สร้างเสียงพากย์ใหม่)"},
      {"dub without sound",
       [&](Edl& e) { e.dub = Dub{.file = silent.string(), .original_gain = 0}; }, "invalid_edl",
       "ไฟล์เสียงพากย์ไม่มีเสียง: " + silent.string()},
      {"second voice line missing",
       [&](Edl& e) {
         // The first line is a good one, so the error has to point at the second. The message
         // counts lines from 1, which is why it says 2 for the entry at index 1.
         e.voice.push_back(VoiceClip{.file = tone.string(), .at = 0, .gain = 1});
         e.voice.push_back(VoiceClip{.file = gone_text, .at = 0.5, .gain = 1});
       },
       "not_found", "ไม่พบไฟล์เสียงพากย์บรรทัดที่ 2: " + gone_text + " (สร้างเสียงพากย์ใหม่ในหน้า Storyboard)"},
      {"voice line without sound",
       [&](Edl& e) { e.voice.push_back(VoiceClip{.file = silent.string(), .at = 0, .gain = 1}); },
       "invalid_edl", "ไฟล์เสียงพากย์ไม่มีเสียง: " + silent.string()},
  };
  for (const auto& c : cases) {
    // A new list is built for every case, so that the broken source of one does not carry over
    // into the next.
    auto edl = testing::plain_edl({{"s1", clip}}, {{"s1", 0, 1}}, 160, 90, 25);
    c.change(edl);
    const auto result =
        media_render(sound_request(edl, project(), project() / "out.mp4", RenderQuality::draft),
                     project(), job_context("render-sound"));
    // error() may only be read on a failed result, so a render that succeeds ends the test here,
    // with the name of the case.
    ASSERT_FALSE(result) << c.name;
    // The codes are C strings: EXPECT_STREQ compares their text, where EXPECT_EQ would compare the
    // pointers.
    EXPECT_STREQ(result.error().code, c.code) << c.name;
    EXPECT_EQ(result.error().message, c.message) << c.name;
  }
  // Only ffmpeg's capabilities were asked for; nothing was cut.
  for (const auto& run : fake().runs_of("ffmpeg")) {
    // Cuts are written to the work folder under ".render", so an argument that holds this name
    // would mean that work had begun before the sources were checked.
    EXPECT_FALSE(std::ranges::any_of(
        run.args, [](const std::string& arg) { return arg.find(".render") != std::string::npos; }));
  }
  EXPECT_FALSE(fs::exists(project() / "out.mp4"));
}

}  // namespace
}  // namespace zorvik::render
