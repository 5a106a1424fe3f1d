// The media commands end to end through the real zorvik-testhost: the command table over
// loopback HTTP, as the front end's browser tests reach it.
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"
#include "media/media_fixtures.hpp"
#include "media/quick_hash.hpp"
#include "source_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::object_keys;

// The fields in the order the host writes them. The tests compare whole key lists, so a field that
// is added, dropped or moved fails them. Both the probe answer and the info inside an import
// answer must match it.
const std::vector<std::string> kMediaInfoKeys = {
    "path",       "duration",        "width",         "height",        "codedWidth", "codedHeight",
    "sar",        "rotation",        "orientation",   "fps",           "hasVideo",   "hasAudio",
    "videoCodec", "audioCodec",      "pixFmt",        "colorTransfer", "colorSpace", "colorRange",
    "hdr",        "audioSampleRate", "audioChannels", "formatName",    "size",       "bitRate"};

TEST(TesthostMediaTest, EngineInfoProbeAndImportAnswerTheirRecords) {
  const zorvik::testing::ScopedTempFolder temp;
  const auto clip =
      testing::make_clip(temp.path() / "clip.mp4", {.width = 320, .height = 180, .seconds = 2});
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH});
  ASSERT_TRUE(started) << started.error();
  // The reference points into the process object that started owns, so started must stay alive for
  // the whole test.
  const auto& host = **started;
  // The host's projects root, below its data folder.
  const fs::path project = host.data_dir() / "projects" / "project";
  fs::create_directories(project);

  // The ordered call keeps the keys as they came over the wire; a plain nlohmann json object sorts
  // them by name, which would hide a change of order.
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

  // One good path and one that does not exist go in the same batch. The command as a whole still
  // succeeds, and each item carries its own ok flag or error, in the order of the paths.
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
  // Hashed here directly from the clip, so the host's answer is checked against a separate
  // computation and not just against itself.
  EXPECT_EQ(media["hash"], *quick_file_hash(clip));
  EXPECT_EQ(object_keys(media["info"]), kMediaInfoKeys);
  EXPECT_EQ(media["filmstrip"].size(), 6u);
  EXPECT_TRUE(fs::is_regular_file(media["audioWav"].get<std::string>()));
  // The record's place is fixed: the media folder of the project, then a folder named by the hash.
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

// Named pipes where files should be (a proxy record, a file to relink to): an ordinary open of
// one waits for a writer that never comes; each command answers at once instead.
class TesthostPipeTest : public ::testing::Test {
 protected:
  // A fatal failure in here makes GoogleTest skip the test body, so the tests can use host_ and
  // hash_ without checking them again.
  void SetUp() override {
    clip_ = testing::make_clip(temp_.path() / "clip.mp4", {.seconds = 0.5});
    auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH});
    ASSERT_TRUE(started) << started.error();
    // Moved into the fixture, since the local result ends with SetUp while the host must live
    // through the test.
    host_ = std::move(*started);
    project_ = host_->data_dir() / "projects" / "project";
    fs::create_directories(project_);
    std::ofstream(project_ / "project.json")
        << "{}";  // a project of the root, as the store keeps one
    // A real import, so that the hash is known to the host and its source folder exists when the
    // tests put files there.
    const auto imported = host_->invoke(
        "media_import", {{"projectDir", project_.string()}, {"paths", {clip_.string()}}});
    ASSERT_EQ(imported["value"][0]["ok"], true) << imported.dump();
    hash_ = imported["value"][0]["media"]["hash"];
  }

  // Members are destroyed in reverse order, so host_ goes before temp_ and the folder with the
  // clip outlives it.
  zorvik::testing::ScopedTempFolder temp_;
  fs::path clip_;
  std::unique_ptr<fakes::TestHostProcess> host_;
  fs::path project_;
  std::string hash_;
};

// A proxy video whose record is a pipe: counted by the video's own time, and cleared.
TEST_F(TesthostPipeTest, AProxyRecordThatIsAPipeIsNoRecord) {
  const auto& host = *host_;
  const fs::path source = project_ / "media" / hash_;
  // Written by hand without an encode: usage needs a file of that name, not a playable video. The
  // text is 7 bytes long, which is the total expected below, so the pipe adds nothing to the size.
  std::ofstream(source / "proxy.mp4") << "a proxy";
  ASSERT_EQ(::mkfifo((source / "proxy.json").c_str(), 0600), 0);
  const auto usage = host.invoke("media_proxy_usage");
  ASSERT_EQ(usage["ok"], true) << usage.dump();
  EXPECT_EQ(usage["value"]["files"], 1);
  EXPECT_EQ(usage["value"]["bytes"], 7);
  const auto cleared = host.invoke("media_proxy_clear");
  ASSERT_EQ(cleared["ok"], true) << cleared.dump();
  // One file, the video; the pipe beside it is not counted as a second.
  EXPECT_EQ(cleared["value"]["files"], 1);
  EXPECT_FALSE(fs::exists(source / "proxy.mp4"));
}

// Relinking to a pipe is refused, and leaves the source free for the next relink.
TEST_F(TesthostPipeTest, RelinkToAPipeIsRefused) {
  const auto& host = *host_;
  const auto& project = project_;
  const auto& hash = hash_;
  const fs::path pipe = temp_.path() / "pipe.mp4";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const auto refused = host.invoke(
      "media_relink", {{"projectDir", project.string()}, {"hash", hash}, {"newPath", pipe}});
  // The whole error is compared, so the detail must say that the path is not a regular file, not
  // merely that reading failed.
  EXPECT_EQ(refused["error"], json({{"code", "io"},
                                    {"message", "อ่านไฟล์ ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์"},
                                    {"detail", "not a regular file"}}));
  // A byte-for-byte copy of the imported clip, so the new path holds the same content as the
  // source it replaces.
  const fs::path copy = temp_.path() / "copy.mp4";
  fs::copy_file(clip_, copy);
  const auto relinked = host.invoke(
      "media_relink", {{"projectDir", project.string()}, {"hash", hash}, {"newPath", copy}});
  ASSERT_EQ(relinked["ok"], true) << relinked.dump();
  // The host stores the resolved path; comparing with the plain one would fail wherever the
  // temporary folder is reached through a symbolic link.
  EXPECT_EQ(relinked["value"]["originalPath"], fs::canonical(copy).string());
}

}  // namespace
}  // namespace zorvik::media
