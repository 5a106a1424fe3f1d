// The media commands end to end through the real zorvik-testhost: the command table over
// loopback HTTP, as the front end's browser tests reach it.
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"
#include "media/quick_hash.hpp"
#include "source_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::object_keys;

const std::vector<std::string> kMediaInfoKeys = {
    "path",          "duration",   "width",       "height",        "codedWidth", "codedHeight",
    "sar",           "rotation",   "orientation", "fps",           "hasVideo",   "hasAudio",
    "videoCodec",    "audioCodec", "pixFmt",      "colorTransfer", "hdr",        "audioSampleRate",
    "audioChannels", "formatName", "size",        "bitRate"};

TEST(TesthostMediaTest, EngineInfoProbeAndImportAnswerTheirRecords) {
  const zorvik::testing::ScopedTempFolder temp;
  const auto clip =
      testing::make_clip(temp.path() / "clip.mp4", {.width = 320, .height = 180, .seconds = 2});
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  // The host's projects root, below its data folder.
  const fs::path project = host.data_dir() / "projects" / "project";
  fs::create_directories(project);

  const auto info = host.invoke_ordered("media_engine_info", json::object());
  ASSERT_EQ(info["ok"], true) << info.dump();
  EXPECT_EQ(object_keys(info["value"]),
            (std::vector<std::string>{"ffmpeg", "ffprobe", "version", "hasZscale", "hasLibx264",
                                      "hasLibx265"}));
  EXPECT_EQ(object_keys(info["value"]["ffmpeg"]), (std::vector<std::string>{"path", "source"}));
  EXPECT_TRUE(info["value"]["version"].get<std::string>().starts_with("ffmpeg version"));

  const auto probe = host.invoke_ordered("media_probe", {{"path", clip.string()}});
  ASSERT_EQ(probe["ok"], true) << probe.dump();
  EXPECT_EQ(object_keys(probe["value"]), kMediaInfoKeys);
  EXPECT_EQ(probe["value"]["width"], 320);
  EXPECT_EQ(probe["value"]["hasAudio"], true);
  EXPECT_EQ(probe["value"]["orientation"], "landscape");

  const auto imported = host.invoke_ordered(
      "media_import", {{"projectDir", project.string()},
                       {"paths", {clip.string(), (temp.path() / "x.xyz").string()}},
                       {"jobId", "import-e2e"}});
  ASSERT_EQ(imported["ok"], true) << imported.dump();
  const auto& items = imported["value"];
  ASSERT_EQ(items.size(), 2u);
  const auto& media = items[0]["media"];
  EXPECT_EQ(object_keys(media),
            (std::vector<std::string>{"hash", "path", "originalPath", "dir", "info", "poster",
                                      "filmstrip", "audioWav", "transcribed", "cached"}));
  EXPECT_EQ(media["hash"], *quick_file_hash(clip));
  EXPECT_EQ(object_keys(media["info"]), kMediaInfoKeys);
  EXPECT_EQ(media["filmstrip"].size(), 6u);
  EXPECT_TRUE(fs::is_regular_file(media["audioWav"].get<std::string>()));
  EXPECT_TRUE(
      fs::is_regular_file(project / "media" / media["hash"].get<std::string>() / "source.json"));
  EXPECT_EQ(items[1]["ok"], false);
  EXPECT_EQ(items[1]["error"]["code"], "not_found");

  // The same file again is answered from its record.
  const auto again = host.invoke_ordered(
      "media_import", {{"projectDir", project.string()}, {"paths", {clip.string()}}});
  ASSERT_EQ(again["ok"], true);
  EXPECT_EQ(again["value"][0]["media"]["cached"], true);
}

}  // namespace
}  // namespace zorvik::media
