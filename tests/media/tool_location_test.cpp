/*
 * Checks where the ffmpeg tools are looked for and that the answer is kept for the life of the
 * process. find_tool is tested with explicit folders, locate_ffmpeg_tool through environment
 * variables, and the cached look-ups through death tests, since a cache filled once cannot be
 * emptied for the next test. Small shell scripts stand in for the tools in the look-up tests, as
 * only their place and permissions matter.
 */
#include "media/tool_location.hpp"

#include "core/scoped_temp_folder.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/media_fixtures.hpp"
#include "media/probe.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;

// Writes a script that does nothing and exits with 0. The stream is closed before the permissions
// are set, and these replace the file's mode, so passing read and write alone gives a file that
// cannot be run.
void put_program(const fs::path& file, fs::perms permissions = fs::perms::owner_all) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "#!/bin/sh\nexit 0\n";
  fs::permissions(file, permissions);
}

// The tool is added from the weakest place to the strongest: second, first, beside, over. Earlier
// copies stay in place, so each step shows that the new place wins over those already filled.
TEST(FindTool, TriesTheOverrideThenTheExecutableFolderThenTheSearchList) {
  const zorvik::testing::ScopedTempFolder temp;
  const fs::path over = temp.path() / "override";
  const fs::path beside = temp.path() / "beside";
  const fs::path first = temp.path() / "first";
  const fs::path second = temp.path() / "second";
  for (const auto& folder : {over, beside, first, second}) {
    fs::create_directories(folder);
  }
  const std::string search = first.string() + ":" + second.string();

  EXPECT_FALSE(find_tool("ffmpeg", over, beside, search));

  put_program(second / "ffmpeg");
  EXPECT_EQ(find_tool("ffmpeg", over, beside, search),
            (ToolLocation{second / "ffmpeg", ToolSource::path}));
  put_program(first / "ffmpeg");
  EXPECT_EQ(find_tool("ffmpeg", over, beside, search),
            (ToolLocation{first / "ffmpeg", ToolSource::path}));
  // A search list is only used when given.
  EXPECT_FALSE(find_tool("ffmpeg", over, beside, std::nullopt));

  put_program(beside / "ffmpeg");
  EXPECT_EQ(find_tool("ffmpeg", over, beside, search),
            (ToolLocation{beside / "ffmpeg", ToolSource::sidecar}));

  // A folder of that name and a file without the executable bit are not the tool.
  fs::create_directories(over / "ffmpeg");
  put_program(over / "ffprobe", fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(find_tool("ffmpeg", over, beside, search)->source, ToolSource::sidecar);
  // The copy in the override folder cannot be run and no other place has ffprobe, so the search
  // ends empty rather than settling for it.
  EXPECT_FALSE(find_tool("ffprobe", over, beside, search));

  // The folder must go first, as a file cannot be created under the same name.
  fs::remove(over / "ffmpeg");
  put_program(over / "ffmpeg");
  EXPECT_EQ(find_tool("ffmpeg", over, beside, search),
            (ToolLocation{over / "ffmpeg", ToolSource::env}));
  EXPECT_EQ(find_tool("ffmpeg", std::nullopt, std::nullopt, search)->source, ToolSource::path);
}

TEST(LocateFfmpegTool, ReadsTheOverrideUnderEitherPrefixAndFallsBackToPath) {
  const zorvik::testing::ScopedTempFolder temp;
  put_program(temp.path() / "old" / "ffprobe");
  put_program(temp.path() / "bin" / "ffprobe");
  // Unset, so that a value from the machine running the tests cannot take over from the one under
  // test.
  ScopedEnv current("ZORVIK_FFMPEG_DIR", std::nullopt);
  ScopedEnv former("ROROV_PELLACOR_FFMPEG_DIR", (temp.path() / "old").string());
  ScopedEnv path("PATH", (temp.path() / "bin").string());
  EXPECT_EQ(locate_ffmpeg_tool("ffprobe"),
            (ToolLocation{temp.path() / "old" / "ffprobe", ToolSource::env}));

  // The folder is never created, so the override has no ffprobe; the search goes on to PATH
  // instead of failing.
  ScopedEnv empty_override("ROROV_PELLACOR_FFMPEG_DIR", (temp.path() / "nothing").string());
  EXPECT_EQ(locate_ffmpeg_tool("ffprobe"),
            (ToolLocation{temp.path() / "bin" / "ffprobe", ToolSource::path}));
}

TEST(ToolLocationJson, WritesPathThenSource) {
  EXPECT_EQ(core::record::write(ToolLocation{"/opt/ff/ffmpeg", ToolSource::sidecar}).dump(),
            R"({"path":"/opt/ff/ffmpeg","source":"sidecar"})");
}

// The cached look-ups are per process: these run in a fresh copy of the test program.
class ToolCacheDeathTest : public ::testing::Test {
 protected:
  // This style starts the test program again for the death test instead of only forking, so
  // look-ups cached by earlier tests are not carried over.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Ends the child process with the result as its exit code. GoogleTest failures recorded in the
// child do not reach the parent, so the checks are gathered into one bool and only code 0 passes.
[[noreturn]] void finish(bool ok, const std::string& why) {
  if (!ok) {
    std::cerr << "check failed: " << why << std::endl;
  }
  std::exit(ok ? 0 : 1);
}

TEST_F(ToolCacheDeathTest, ToolsAreLocatedOnceAndEachOnItsOwn) {
  // The first ffmpeg look-up fails and that failure is cached, so the copy installed afterwards
  // must not be seen. The ffprobe look-up then succeeds, which shows that one tool's result does
  // not decide the other's. PATH names a folder that does not exist, to keep out tools installed
  // on the machine.
  EXPECT_EXIT(
      {
        bool ok = false;
        {  // The folder goes before the exit, which skips local destructors.
          const zorvik::testing::ScopedTempFolder temp;
          put_program(temp.path() / "ffprobe");
          ScopedEnv over("ZORVIK_FFMPEG_DIR", temp.path().string());
          ScopedEnv path("PATH", (temp.path() / "empty").string());
          const auto ffmpeg = ffmpeg_path();
          // Installed while the process runs: still missing.
          put_program(temp.path() / "ffmpeg");
          const auto again = ffmpeg_path();
          const auto ffprobe = ffprobe_location();
          ok = !ffmpeg && !again && std::string(again.error().code) == "ffmpeg_missing" &&
               again.error().message ==
                   "ไม่พบโปรแกรม ffmpeg ในเครื่อง ติดตั้งแอปใหม่อีกครั้ง หรือติดตั้ง ffmpeg "
                   "แล้วเปิดแอปใหม่" &&
               ffprobe == (ToolLocation{temp.path() / "ffprobe", ToolSource::env});
        }
        finish(ok, "ffmpeg must stay missing, ffprobe must be found");
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ToolCacheDeathTest, RunsAndProbesWithoutTheToolsFailAsMissing) {
  // With neither tool to be found, both calls must return an error instead of trying to start a
  // program. The messages tell the two apart: the run names ffmpeg and the probe names ffprobe.
  EXPECT_EXIT(
      {
        bool ok = false;
        {
          const zorvik::testing::ScopedTempFolder temp;
          const auto clip = testing::make_clip(temp.path() / "a.mp4");
          ScopedEnv over("ZORVIK_FFMPEG_DIR", temp.path().string());
          ScopedEnv path("PATH", (temp.path() / "empty").string());
          const core::CancelFlag cancel;
          const auto run = testing::run_with_progress(
              {"-version"}, "encode", cancel, RunPriority::normal, kStderrKeepBytes, nullptr);
          const auto probe = probe_media(clip, cancel);
          ok = !run && run.error().message.starts_with("ไม่พบโปรแกรม ffmpeg ") && !probe &&
               std::string(probe.error().code) == "ffmpeg_missing" &&
               probe.error().message.starts_with("ไม่พบโปรแกรม ffprobe ");
        }
        finish(ok, "both must be ffmpeg_missing");
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zorvik::media
