/*
 * Sends the probe and engine info commands through the real registry and dispatcher, and checks
 * the JSON text that comes back. Each call builds its own registry and waits for one recorded
 * answer. The fixture installs a recording asset scope before a test and removes it afterwards, so
 * a test can also see which files a command opened to the app. The last test does without the
 * fixture and runs in a child process, where no tool can be found.
 */
#include "commands/media_commands.hpp"

#include "commands/dispatch.hpp"
#include "commands/fake_transport.hpp"
#include "core/asset_scope.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <iostream>
#include <mutex>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using commands::ReplyOutcome;
using nlohmann::json;

// The check is an EXPECT because gtest's ASSERT macros return nothing and cannot stand in a
// function with a result. The wait therefore runs even after a refused dispatch.
commands::testing::Answer call(std::string name, json arguments) {
  commands::CommandRegistry registry;
  register_media_commands(registry);
  commands::testing::Recorder recorder;
  EXPECT_TRUE(commands::dispatch_command(
      registry, commands::testing::make_call(std::move(name), std::move(arguments), recorder)));
  return recorder.wait();
}

// The lock lets a command report from a thread other than the test's, and `files` hands out a copy
// so that no reader holds the guarded vector.
class AllowedFiles final : public core::AssetScope {
 public:
  void allow_file(const fs::path& file) override {
    std::lock_guard lock(mutex_);
    files_.push_back(file.string());
  }
  // Directory grants are dropped, so an empty `files` says nothing about them.
  void allow_directory(const fs::path&, core::DirectoryScope) override {}
  std::vector<std::string> files() const {
    std::lock_guard lock(mutex_);
    return files_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> files_;
};

class MediaCommandsTest : public testing::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    core::install_asset_scope(scope_);
  }
  void TearDown() override { core::install_asset_scope(nullptr); }
  // Shared, so the test can still read the list while the scope is installed. gtest builds a new
  // fixture for each test, so the list starts empty.
  std::shared_ptr<AllowedFiles> scope_ = std::make_shared<AllowedFiles>();
};

TEST_F(MediaCommandsTest, ProbeAnswersMediaInfoAndAllowsTheFileAsGiven) {
  const auto clip = testing::make_clip(dir() / "คลิป.mp4", {.seconds = 0.5});
  const auto answer = call("media_probe", {{"path", clip.string()}});
  ASSERT_EQ(answer.outcome, ReplyOutcome::resolved) << answer.json;
  const auto info = json::parse(answer.json);
  EXPECT_EQ(info["path"], clip.string());
  EXPECT_EQ(info["width"], 160);
  EXPECT_EQ(info["orientation"], "landscape");
  EXPECT_EQ(info["sar"], json::array({1, 1}));
  // Checked on the raw text, because a parsed `json` sorts its keys and would hide that `path` is
  // written first.
  EXPECT_EQ(answer.json.substr(0, 9), R"({"path":")");
  EXPECT_EQ(scope_->files(), std::vector<std::string>{clip.string()});
}

TEST_F(MediaCommandsTest, ProbeRejectsWithTheAppErrorAndAllowsNothing) {
  const auto absent = dir() / "absent.mp4";
  const auto answer = call("media_probe", {{"path", absent.string()}});
  ASSERT_EQ(answer.outcome, ReplyOutcome::rejected);
  // The whole object is compared, so an added key such as a hint or a reason fails here too.
  EXPECT_EQ(json::parse(answer.json),
            (json{{"code", "not_found"},
                  {"message", "ไม่พบไฟล์ " + absent.string() + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว"}}));
  EXPECT_TRUE(scope_->files().empty());

  // An argument of the wrong type is answered with a bare JSON string, not with the app's error
  // object.
  const auto mistyped = call("media_probe", {{"path", 7}});
  ASSERT_EQ(mistyped.outcome, ReplyOutcome::rejected);
  EXPECT_EQ(json::parse(mistyped.json),
            "invalid args `path` for command `media_probe`: invalid type: integer `7`, expected a "
            "string");
}

TEST_F(MediaCommandsTest, EngineInfoReportsTheLocatedToolsAndWhatFfmpegOffers) {
  const auto answer = call("media_engine_info", json::object());
  ASSERT_EQ(answer.outcome, ReplyOutcome::resolved) << answer.json;
  // `ordered_json` keeps the keys as written; plain `json` would sort them and make the order
  // check below meaningless.
  const auto info = nlohmann::ordered_json::parse(answer.json);
  std::vector<std::string> keys;
  for (const auto& item : info.items()) {
    keys.push_back(item.key());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"ffmpeg", "ffprobe", "version", "hasZscale",
                                            "hasLibx264", "hasLibx265"}));
  EXPECT_EQ(info["ffmpeg"], (nlohmann::ordered_json{{"path", fake().program("ffmpeg").string()},
                                                    {"source", "env"}}));
  EXPECT_EQ(info["ffprobe"]["path"], fake().program("ffprobe").string());
  EXPECT_TRUE(info["version"].get<std::string>().starts_with("ffmpeg version "));
  EXPECT_EQ(info["hasLibx264"], true);
}

// Without any ffmpeg the report still answers; the process-wide caches need a fresh process.
TEST(MediaCommandsDeathTest, EngineInfoWithoutFfmpegAnswersNullsAndFalse) {
  // This style starts the test program anew for the child, so it does not inherit caches that
  // earlier tests filled, as a plain fork would.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        commands::testing::Answer answer;
        {  // The folder goes before the exit, which skips local destructors.
          const zorvik::testing::ScopedTempFolder empty;
          testing::ScopedEnv over("ZORVIK_FFMPEG_DIR", empty.path().string());
          testing::ScopedEnv path("PATH", empty.path().string());
          answer = call("media_engine_info", json::object());
        }
        const bool ok = answer.outcome == ReplyOutcome::resolved &&
                        answer.json ==
                            R"({"ffmpeg":null,"ffprobe":null,"version":null,"hasZscale":false,)"
                            R"("hasLibx264":false,"hasLibx265":false})";
        if (!ok) {
          // The exit code only tells the parent that something differed; gtest prints the child's
          // stderr on failure, which shows the answer itself.
          std::cerr << answer.json << std::endl;
        }
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zorvik::media
