// `media_render` through the real test host: clips made by ffmpeg are imported into a project,
// a plain list over them is rendered, and the reply describes the file that was written.
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(TestHostRender, APlainListOverImportedClipsRendersAndAnswersItsFacts) {
  auto started = fakes::TestHostProcess::start(
      {.program = ZORVIK_TESTHOST_PATH, .temp_prefix = "render-host"});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const fs::path project = host.data_dir() / "projects" / "talk";
  fs::create_directories(project);
  const zorvik::testing::ScopedTempFolder media_folder;
  const auto wide = media::testing::make_clip(
      media_folder.path() / "wide.mp4", {.width = 320, .height = 180, .seconds = 3, .rate = 30});
  const auto other = media::testing::make_clip(
      media_folder.path() / "other.mov", {.width = 160, .height = 90, .seconds = 2, .rate = 25});

  const auto imported = host.invoke("media_import", {{"projectDir", project.string()},
                                                     {"paths", {wide.string(), other.string()}},
                                                     {"jobId", "import-render"}});
  ASSERT_EQ(imported["ok"], true) << imported.dump();
  ASSERT_EQ(imported["value"].size(), 2u);

  const fs::path out = host.root() / "out" / "talk.mp4";
  fs::create_directories(out.parent_path());
  const json edl = {
      {"version", 1},
      {"sources", {{"s1", wide.string()}, {"s2", other.string()}}},
      {"ranges",
       {{{"source", "s1"}, {"start", 0.5}, {"end", 1.5}},
        {{"source", "s2"}, {"start", 0}, {"end", 1}, {"mute", true}},
        {{"source", "s1"}, {"start", 2}, {"end", 2.5}}}},
      {"output", {{"width", 320}, {"height", 180}, {"fps", 30}}},
  };
  const auto rendered = host.invoke("media_render", {{"projectDir", project.string()},
                                                     {"edl", edl},
                                                     {"outPath", out.string()},
                                                     {"options", nullptr},
                                                     {"jobId", "render-e2e"}});
  ASSERT_EQ(rendered["ok"], true) << rendered.dump();
  const auto& value = rendered["value"];
  EXPECT_EQ(value["outPath"], out.string());
  EXPECT_NEAR(value["duration"].get<double>(), 2.5, 0.05);
  EXPECT_DOUBLE_EQ(value["expectedDuration"].get<double>(), 2.5);
  EXPECT_EQ(value["introDuration"], 0);
  EXPECT_EQ(value["width"], 320);
  EXPECT_EQ(value["height"], 180);
  EXPECT_EQ(value["fps"], 30);
  EXPECT_EQ(value["videoCodec"], "h264");
  EXPECT_EQ(value["size"], fs::file_size(out));
  EXPECT_GT(value["bitRate"].get<std::uint64_t>(), 0u);
  EXPECT_FALSE(fs::exists(project / ".render"));

  // A list asking for a part the render does not draw yet is refused, never rendered without it.
  json with_music = edl;
  with_music["music"] = {{"file", wide.string()}, {"gain", 0.5}};
  const auto refused = host.invoke("media_render", {{"projectDir", project.string()},
                                                    {"edl", with_music},
                                                    {"outPath", out.string()},
                                                    {"jobId", "render-e2e"}});
  ASSERT_EQ(refused["ok"], false) << refused.dump();
  EXPECT_EQ(refused["error"],
            json({{"code", "invalid_edl"}, {"message", "ยังเรนเดอร์ส่วนนี้ไม่ได้: เพลงประกอบ"}}));
}

// The picture commands through the host, as the page calls them: a list with a caption, a
// transition and a look renders, and every other picture command answers its reply's shape.
TEST(TestHostRender, PictureCommandsAnswerThroughTheHost) {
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
  const fs::path out = host.root() / "out" / "look.mp4";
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
  media::testing::run_real_ffmpeg({"-ss", "0.4", "-i", out.string(), "-frames:v", "1", "-f",
                                   "rawvideo", "-pix_fmt", "rgb24", raw.string()});
  std::string frame(160 * 90 * 3, '\0');
  std::ifstream(raw, std::ios::binary)
      .read(frame.data(), static_cast<std::streamsize>(frame.size()));
  const std::size_t at = (70 * 160 + 120) * 3;
  EXPECT_GT(static_cast<unsigned char>(frame[at]), 180);
  EXPECT_LT(static_cast<unsigned char>(frame[at + 1]), 90);

  const auto stabilized = host.invoke(
      "media_stabilize",
      {{"projectDir", project.string()}, {"hash", hash}, {"mode", "auto"}, {"jobId", "stab-host"}});
  ASSERT_EQ(stabilized["ok"], true) << stabilized.dump();
  EXPECT_EQ(stabilized["value"]["cached"], false);
  EXPECT_TRUE(fs::is_regular_file(project / "media" / hash / "stab.json"));

  const auto preview =
      host.invoke("media_preview_frame", {{"path", clip.string()}, {"t", 1}, {"width", nullptr}});
  ASSERT_EQ(preview["ok"], true) << preview.dump();
  EXPECT_TRUE(preview["value"].get<std::string>().starts_with("data:image/jpeg;base64,/9j/"));

  const fs::path cube = media_folder.path() / "My Look.cube";
  std::ofstream(cube) << "LUT_3D_SIZE 2\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n"
                         "1 1 1\n";
  const auto look = host.invoke("color_lut_import", {{"path", cube.string()}});
  ASSERT_EQ(look["ok"], true) << look.dump();
  EXPECT_EQ(look["value"]["name"], "My Look");
  EXPECT_EQ(look["value"]["size"], 2);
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

  const auto span =
      host.invoke("media_cutaway_span", {{"edl", edl}, {"startInOutput", 1.2}, {"duration", 0.5}});
  ASSERT_EQ(span["ok"], true) << span.dump();
  EXPECT_EQ(span["value"], json({{"source", "s1"}, {"start", 1.7}, {"end", 2.2}}));
  const auto across =
      host.invoke("media_cutaway_span", {{"edl", edl}, {"startInOutput", 0.8}, {"duration", 0.5}});
  EXPECT_EQ(across["value"], nullptr);
}

}  // namespace
}  // namespace zorvik::render
