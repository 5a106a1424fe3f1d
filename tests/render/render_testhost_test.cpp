// `media_render` through the real test host: clips made by ffmpeg are imported into a project,
// a plain list over them is rendered, and the reply describes the file that was written.
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"
#include "render/render_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The same list goes to the host twice, first with a quality it must refuse and then with null
// options. The checks for an untouched disk therefore sit between the two calls, since the second
// one writes the file.
TEST(TestHostRender, APlainListOverImportedClipsRendersAndAnswersItsFacts) {
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH, .temp_prefix = "render-host"});
  ASSERT_TRUE(started) << started.error();
  // A reference into what `started` holds, so `started` has to stay in scope for as long as `host`
  // is used.
  const auto& host = **started;
  const fs::path project = host.data_dir() / "projects" / "talk";
  fs::create_directories(project);
  const zorvik::testing::ScopedTempFolder media_folder;
  const auto wide = media::testing::make_clip(
      media_folder.path() / "wide.mp4", {.width = 320, .height = 180, .seconds = 3, .rate = 30});
  // Differs from the first clip in size, frame rate and container, so the render has to bring it
  // to the list's 320x180 at 30 fps before the ranges can be joined.
  const auto other = media::testing::make_clip(
      media_folder.path() / "other.mov", {.width = 160, .height = 90, .seconds = 2, .rate = 25});

  const auto imported = host.invoke("media_import", {{"projectDir", project.string()},
                                                     {"paths", {wide.string(), other.string()}},
                                                     {"jobId", "import-render"}});
  // `ok` is asserted before `value` is read: on a const json, `operator[]` requires the key to
  // exist, so reading on after a failed call would not be a clean test failure.
  ASSERT_EQ(imported["ok"], true) << imported.dump();
  ASSERT_EQ(imported["value"].size(), 2u);

  const fs::path out = project / "render" / "talk.mp4";
  fs::create_directories(out.parent_path());
  // The ranges last 1.0, 1.0 and 0.5 seconds, which gives the 2.5 seconds expected below. The
  // second is muted, and the third returns to the first source, so the output order is not the
  // order of the sources.
  const json edl = {
      {"version", 1},
      {"sources", {{"s1", wide.string()}, {"s2", other.string()}}},
      {"ranges",
       {{{"source", "s1"}, {"start", 0.5}, {"end", 1.5}},
        {{"source", "s2"}, {"start", 0}, {"end", 1}, {"mute", true}},
        {{"source", "s1"}, {"start", 2}, {"end", 2.5}}}},
      {"output", {{"width", 320}, {"height", 180}, {"fps", 30}}},
  };
  // A quality that is none of its words is the render's refusal, before anything is made.
  const auto refused = host.invoke("media_render", {{"projectDir", project.string()},
                                                    {"edl", edl},
                                                    {"outPath", out.string()},
                                                    {"options", {{"quality", "Final"}}},
                                                    {"jobId", "render-refused"}});
  // "Final" differs from the accepted word only in its capital letter, so this also holds the
  // match to be case-sensitive.
  EXPECT_EQ(refused["ok"], false) << refused.dump();
  EXPECT_EQ(refused["error"]["code"], "invalid_request") << refused.dump();
  EXPECT_EQ(refused["error"]["message"], "quality ต้องเป็น draft, preview หรือ final");
  // Both paths are looked at before the next call. Once that has run, `out` exists and no longer
  // tells what the refusal left behind.
  EXPECT_FALSE(fs::exists(project / ".render"));
  EXPECT_FALSE(fs::exists(out));

  // Null options are a valid request, so a caller with no preferences doesn't have to build an
  // object.
  const auto rendered = host.invoke("media_render", {{"projectDir", project.string()},
                                                     {"edl", edl},
                                                     {"outPath", out.string()},
                                                     {"options", nullptr},
                                                     {"jobId", "render-e2e"}});
  ASSERT_EQ(rendered["ok"], true) << rendered.dump();
  const auto& value = rendered["value"];
  EXPECT_EQ(value["outPath"], out.string());
  // The written file may miss the sum of the ranges by up to 0.05 s, one and a half frames at 30
  // fps. The expected duration is compared as a double with no such allowance.
  EXPECT_NEAR(value["duration"].get<double>(), 2.5, 0.05);
  EXPECT_DOUBLE_EQ(value["expectedDuration"].get<double>(), 2.5);
  EXPECT_EQ(value["introDuration"], 0);
  EXPECT_EQ(value["width"], 320);
  EXPECT_EQ(value["height"], 180);
  EXPECT_EQ(value["fps"], 30);
  EXPECT_EQ(value["videoCodec"], "h264");
  // Compared with the finished file on disk, so the reply must carry its final size and not one
  // taken while it was still being written.
  EXPECT_EQ(value["size"], fs::file_size(out));
  EXPECT_GT(value["bitRate"].get<std::uint64_t>(), 0u);
  EXPECT_FALSE(fs::exists(project / ".render"));
}

// A clip of one colour with a tone, `seconds` long.
fs::path colour_clip(const fs::path& file, std::string_view colour, double seconds) {
  // `std::to_string` prints a double with six decimals, so 2 becomes "2.000000", which ffmpeg
  // reads as seconds.
  const std::string length = std::to_string(seconds);
  // Neither generated input has a length of its own. `-t` comes after both of them and so limits
  // the output; without it ffmpeg would not stop.
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=" + std::string(colour) + ":size=320x180:rate=30", "-f",
       "lavfi", "-i", "sine=frequency=300:sample_rate=48000", "-t", length, "-c:v", "libx264",
       "-pix_fmt", "yuv420p", "-c:a", "aac", file.string()});
  return file;
}

// Allows 24 steps of difference per channel, since lossy encoding and the YUV conversion move even
// flat colours. Against {255, 0, 0}, {235, 10, 5} passes with differences of 20, 10 and 5, while
// {230, 0, 0} is 25 off and fails.
bool near_colour(const std::array<int, 3>& pixel, const std::array<int, 3>& expected) {
  for (std::size_t i = 0; i < 3; ++i) {
    if (std::abs(pixel[i] - expected[i]) > 24) {
      return false;
    }
  }
  return true;
}

// One render with every part of the sound (music ducked under speech, a sound effect, a voice
// line and a voice effect) and of the picture (a caption, a transition, a look).
TEST(TestHostRender, AListWithMusicAnEffectAVoiceLineAVoiceEffectACaptionATransitionAndALook) {
  // Everything is mixed into one render, and the checks then read the result back from the file:
  // its length, its loudness and single pixels at chosen times. Flat red and blue sources make a
  // pixel enough to tell which range is showing.
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH, .temp_prefix = "render-host-sound"});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const fs::path project = host.data_dir() / "projects" / "talk";
  // The sound effect is named in the list as "sounds/hit.wav", relative to the project, so its
  // folder must be inside the project. The music, voice line and caption are given by full path
  // from elsewhere.
  fs::create_directories(project / "sounds");
  const zorvik::testing::ScopedTempFolder media_folder;
  const auto red = colour_clip(media_folder.path() / "red.mp4", "red", 2);
  const auto blue = colour_clip(media_folder.path() / "blue.mp4", "blue", 2);
  const auto music = media::testing::make_wav(media_folder.path() / "music.wav", 1.0, 44100, 2);
  const auto line = media::testing::make_wav(media_folder.path() / "line.wav", 0.8);
  media::testing::make_wav(project / "sounds" / "hit.wav", 0.3);
  const fs::path caption = media_folder.path() / "caption.png";
  // A 60x30 white box. Placed at (20, 20) by the list, it covers x 20 to 79 and y 20 to 49, so the
  // pixel (50, 35) read later is its centre.
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=white:s=60x30", "-frames:v", "1", caption.string()});

  const fs::path out = project / "render" / "sound.mp4";
  fs::create_directories(out.parent_path());
  // Two ranges of 1.5 s make 3.0 s with the cut at 1.5, where the transition is placed. Times in
  // the music, effects, voice and overlay entries are on this output timeline, not in the sources.
  // Not const, because the look is added to `output` afterwards.
  json edl = {
      {"version", 1},
      {"sources", {{"s1", red.string()}, {"s2", blue.string()}}},
      {"ranges",
       {{{"source", "s1"}, {"start", 0}, {"end", 1.5}},
        {{"source", "s2"}, {"start", 0.5}, {"end", 2}}}},
      {"output", {{"width", 320}, {"height", 180}, {"fps", 30}}},
      {"music",
       {{"file", music.string()},
        {"gain", 0.4},
        {"duckGain", 0.15},
        {"speech", {{{"start", 0.2}, {"end", 1.2}}}}}},
      {"sfx", {{{"sound", "file"}, {"file", "sounds/hit.wav"}, {"at", {0.5, 2.0}}, {"gain", 0.8}}}},
      {"voice", {{{"file", line.string()}, {"at", 1.0}}}},
      {"voiceFx", {{{"start", 1.6}, {"end", 2.4}, {"effect", "echo"}}}},
      {"overlays",
       {{{"file", caption.string()},
         {"startInOutput", 0.2},
         {"duration", 0.7},
         {"kind", "caption"},
         {"x", 20},
         {"y", 20}}}},
      {"transitions", {{{"at", 1.5}, {"kind", "flash"}, {"strength", "subtle"}}}},
  };
  // The grade and look act on the whole picture, yet the pixel checks below still expect red and
  // blue within 24 steps per channel. A stronger look here could break those checks without any
  // fault in the order of the ranges.
  edl["output"]["grade"] = "warm";
  edl["output"]["color"] = {{"look", "golden"}, {"strength", 40}};
  const auto rendered = host.invoke("media_render", {{"projectDir", project.string()},
                                                     {"edl", edl},
                                                     {"outPath", out.string()},
                                                     {"options", {{"quality", "preview"}}},
                                                     {"jobId", "render-sound"}});
  ASSERT_EQ(rendered["ok"], true) << rendered.dump();
  EXPECT_NEAR(rendered["value"]["duration"].get<double>(), 3.0, 0.05);
  EXPECT_DOUBLE_EQ(rendered["value"]["expectedDuration"].get<double>(), 3.0);
  // The list sets no loudness of its own, so this is the level a render reaches by default, with
  // one unit of allowance either way.
  EXPECT_NEAR(testing::integrated_loudness(out), -14.0, 1.0);
  // The ranges in their order: red, then blue.
  EXPECT_TRUE(near_colour(testing::pixel_at(out, 0.5, 160, 90), {255, 0, 0}));
  // Output 2.5 s is one second into the second range, which is 1.5 s in the blue clip.
  EXPECT_TRUE(near_colour(testing::pixel_at(out, 2.5, 160, 90), {0, 0, 255}));
  // The caption in its box and time only.
  EXPECT_TRUE(near_colour(testing::pixel_at(out, 0.5, 50, 35), {255, 255, 255}));
  // The caption runs from 0.2 to 0.9 s. The same pixel at 1.2 s, still inside the first range,
  // must be back to red.
  EXPECT_TRUE(near_colour(testing::pixel_at(out, 1.2, 50, 35), {255, 0, 0}));
  // The flash at the cut lifts the picture above the blue it lands on.
  const auto flashed = testing::pixel_at(out, 1.52, 160, 90);
  // The same pixel a second later serves as the reference, so the flash is measured against blue
  // as this render encodes and grades it.
  const auto settled = testing::pixel_at(out, 2.5, 160, 90);
  // Only red and green are summed: blue leaves them near zero, so there a lift towards white shows
  // clearly, while the blue channel is already close to its top.
  EXPECT_GT(flashed[0] + flashed[1], settled[0] + settled[1] + 40);
  EXPECT_FALSE(fs::exists(project / ".render"));

  // The sound commands beside the render answer through the host too.
  const auto preview =
      host.invoke("media_voice_fx_preview",
                  {{"path", line.string()}, {"start", 0}, {"duration", 0.5}, {"effect", "robot"}});
  ASSERT_EQ(preview["ok"], true) << preview.dump();
  // The characters after the comma belong to the payload, so this pins how the audio data begins
  // as well as the type declared for it.
  EXPECT_TRUE(preview["value"].get<std::string>().starts_with("data:audio/wav;base64,UklGR"));
  // The list above rendered with "echo". This call writes "Echo" and also leaves out the duration;
  // only the refusal is checked, not its code or message.
  const auto unknown = host.invoke("media_voice_fx_preview",
                                   {{"path", line.string()}, {"start", 0}, {"effect", "Echo"}});
  EXPECT_EQ(unknown["ok"], false) << unknown.dump();
  const auto words =
      host.invoke("media_timeline_words", {{"projectDir", project.string()}, {"edl", edl}});
  ASSERT_EQ(words["ok"], true) << words.dump();
  // Nothing in this test imports or transcribes the clips. The command must then succeed with an
  // empty array, not answer null or an error.
  EXPECT_EQ(words["value"], json::array());
}

// The picture commands through the host, as the page calls them: a list with a caption, a
// transition and a look renders, and every other picture command answers its reply's shape.
TEST(TestHostRender, PictureCommandsAnswerThroughTheHost) {
  // One import feeds the whole test: its hash names the clip for stabilizing, while the other
  // commands take the clip's path or the same list.
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH, .temp_prefix = "render-host-picture"});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const fs::path project = host.data_dir() / "projects" / "look";
  fs::create_directories(project);
  const zorvik::testing::ScopedTempFolder media_folder;
  const auto clip = media::testing::make_clip(
      media_folder.path() / "clip.mp4", {.width = 160, .height = 90, .seconds = 3, .rate = 25});
  const fs::path caption = media_folder.path() / "caption.png";
  media::testing::run_real_ffmpeg(
      {"-f", "lavfi", "-i", "color=c=red:s=40x20", "-frames:v", "1", caption.string()});
  const auto imported = host.invoke(
      "media_import",
      {{"projectDir", project.string()}, {"paths", {clip.string()}}, {"jobId", "import-picture"}});
  ASSERT_EQ(imported["ok"], true) << imported.dump();
  const std::string hash = imported["value"][0]["media"]["hash"];

  // Both ranges come from one source and skip its 1.0 to 1.5 s, so the cut falls at output 1.0.
  // The cutaway checks at the end depend on that gap.
  const json edl = {
      {"version", 1},
      {"sources", {{"s1", clip.string()}}},
      {"ranges",
       {{{"source", "s1"}, {"start", 0}, {"end", 1}},
        {{"source", "s1"}, {"start", 1.5}, {"end", 2.5}}}},
      {"overlays",
       {{{"file", caption.string()},
         {"startInOutput", 0.2},
         {"duration", 0.5},
         {"kind", "caption"},
         {"x", 100},
         {"y", 60}}}},
      {"transitions", {{{"at", 1.0}, {"kind", "flash"}, {"strength", "strong"}}}},
      {"output",
       {{"width", 160},
        {"height", 90},
        {"fps", 25},
        {"grade", "warm"},
        {"color", {{"look", "golden"}, {"strength", 60}, {"contrast", 10}}}}},
  };
  const fs::path out = project / "render" / "look.mp4";
  fs::create_directories(out.parent_path());
  const auto rendered = host.invoke("media_render", {{"projectDir", project.string()},
                                                     {"edl", edl},
                                                     {"outPath", out.string()},
                                                     {"options", {{"quality", "draft"}}},
                                                     {"jobId", "render-picture"}});
  ASSERT_EQ(rendered["ok"], true) << rendered.dump();
  EXPECT_NEAR(rendered["value"]["duration"].get<double>(), 2.0, 0.05);
  // The caption's box at 0.4 s is red.
  const fs::path raw = host.root() / "frame.raw";
  // Before `-i`, `-ss` seeks in the input. 0.4 s lies inside the caption's 0.2 to 0.7 s, and one
  // rgb24 frame without a header is exactly 160 * 90 * 3 = 43200 bytes.
  media::testing::run_real_ffmpeg({"-ss", "0.4", "-i", out.string(), "-frames:v", "1", "-f",
                                   "rawvideo", "-pix_fmt", "rgb24", raw.string()});
  // Filled with zeros, so a missing or short raw file leaves black at the sampled pixel and fails
  // the red check.
  std::string frame(160 * 90 * 3, '\0');
  std::ifstream(raw, std::ios::binary)
      .read(frame.data(), static_cast<std::streamsize>(frame.size()));
  // The centre of the 40x20 caption placed at (100, 60) is x 120, y 70. Row by row, three bytes a
  // pixel, that is offset (11200 + 120) * 3 = 33960.
  const std::size_t at = (70 * 160 + 120) * 3;
  // Plain `char` may be signed, which would turn a red of 200 into -56; the cast comes before the
  // comparison for that reason.
  EXPECT_GT(static_cast<unsigned char>(frame[at]), 180);
  EXPECT_LT(static_cast<unsigned char>(frame[at + 1]), 90);

  const auto stabilized = host.invoke(
      "media_stabilize",
      {{"projectDir", project.string()}, {"hash", hash}, {"mode", "auto"}, {"jobId", "stab-host"}});
  ASSERT_EQ(stabilized["ok"], true) << stabilized.dump();
  // The project is new, so the first request has to do the analysis itself and leave its result
  // under the clip's hash.
  EXPECT_EQ(stabilized["value"]["cached"], false);
  EXPECT_TRUE(fs::is_regular_file(project / "media" / hash / "stab.json"));

  const auto preview =
      host.invoke("media_preview_frame", {{"path", clip.string()}, {"t", 1}, {"width", nullptr}});
  ASSERT_EQ(preview["ok"], true) << preview.dump();
  EXPECT_TRUE(preview["value"].get<std::string>().starts_with("data:image/jpeg;base64,/9j/"));

  const fs::path cube = media_folder.path() / "My Look.cube";
  // A cube of size 2 needs 2 * 2 * 2 = 8 rows, with red changing fastest; these map every corner
  // to itself. The stream is a temporary, so the file is flushed and closed before the import
  // reads it.
  std::ofstream(cube) << "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n"
                         "1 1 1\n";
  const auto look = host.invoke("color_lut_import", {{"path", cube.string()}});
  ASSERT_EQ(look["ok"], true) << look.dump();
  EXPECT_EQ(look["value"]["name"], "My Look");
  EXPECT_EQ(look["value"]["size"], 2);
  // The stored copy is named by its id and kept in the host's data folder, not in a project; the
  // display name comes from the imported file's name.
  EXPECT_EQ(
      look["value"]["path"],
      (host.data_dir() / "looks" / (look["value"]["id"].get<std::string>() + ".cube")).string());
  EXPECT_EQ(look["value"]["preview"]["matrix"].size(), 20u);

  const auto sampled =
      host.invoke("media_color_sample", {{"samples", {{{"path", clip.string()}, {"at", 0.5}}}}});
  ASSERT_EQ(sampled["ok"], true) << sampled.dump();
  EXPECT_EQ(sampled["value"]["frames"], 1);
  const auto refused = host.invoke("media_color_sample", {{"samples", json::array()}});
  EXPECT_EQ(refused["error"], json({{"code", "invalid_request"}, {"message", "อ่านภาพจากคลิปไม่ได้"}}));

  // Output 1.2 s is 0.2 s into the second range, which starts at 1.5 s in the source, so the span
  // is 1.7 to 2.2.
  const auto span =
      host.invoke("media_cutaway_span", {{"edl", edl}, {"startInOutput", 1.2}, {"duration", 0.5}});
  ASSERT_EQ(span["ok"], true) << span.dump();
  EXPECT_EQ(span["value"], json({{"source", "s1"}, {"start", 1.7}, {"end", 2.2}}));
  // 0.8 to 1.3 s crosses the cut at 1.0, where the source jumps from 1.0 to 1.5. No single source
  // span covers it, and the answer is null.
  const auto across =
      host.invoke("media_cutaway_span", {{"edl", edl}, {"startInOutput", 0.8}, {"duration", 0.5}});
  EXPECT_EQ(across["value"], nullptr);
}

}  // namespace
}  // namespace zorvik::render
