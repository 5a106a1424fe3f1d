// `media_render` through the real test host: clips made by ffmpeg are imported into a project,
// a plain list over them is rendered, and the reply describes the file that was written.
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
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
}

}  // namespace
}  // namespace zorvik::render
