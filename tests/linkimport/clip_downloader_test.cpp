/*
 * Runs the clip downloader with a fake command-line tool in place of the real one and checks the
 * files, the progress and the logged arguments. The fixture writes the info JSON that the fake
 * answers with and points it there through environment variables; tests change that file or set
 * more variables before calling run(). Each run() starts a fresh list of reports. Success, failure
 * and cancellation alike must leave no ".dl-" work folder behind.
 */
#include "linkimport/clip_downloader.hpp"

#include "core/scoped_temp_folder.hpp"
#include "linkimport/test_support.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <mutex>
#include <sstream>

namespace zorvik::linkimport {
namespace {

namespace fs = std::filesystem;
using testing::ProgressReport;
using testing::read_text;
using testing::ScopedEnv;
using testing::write_text;

constexpr const char* kLink = "https://www.youtube.com/watch?v=abc";

// Whether the process is still running (a zombie has ended).
bool running(const std::string& pid_text) {
  const std::string stat = read_text(fs::path("/proc") / pid_text / "stat");
  // No text means there is no such entry under /proc, so the process has ended and been reaped.
  if (stat.empty()) {
    return false;
  }
  // The line looks like "42 (sh) S 1": the state letter is two places after the closing
  // parenthesis. The search runs from the end because a process name may itself contain
  // parentheses.
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

class ClipDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Made canonical so that the paths compared below are equal even when the temporary folder is
    // reached through a link.
    project_ = fs::canonical(temp_.path()) / "project";
    fs::create_directories(project_);
    footage_ = project_ / "footage";
    // The title holds ":" and "/", which the file name must not keep. Two requested formats stand
    // for separate streams, which is why a merge phase is expected.
    write_text(info_, R"({"id":"abc","title":"My trip: day 1/2","extractor_key":"Youtube",
        "webpage_url":"https://www.youtube.com/watch?v=abc","uploader":"Someone","duration":12.5,
        "requested_formats":[{"format_id":"137","filesize":1000000},
                             {"format_id":"140","filesize_approx":200000}]})");
  }

  core::Result<LinkSource> run(const core::CancelFlag& cancel = core::CancelFlag(),
                               std::function<void(const ProgressReport&)> on_report = nullptr) {
    reports_.clear();
    const ClipProgressSink sink = [&](std::string_view phase, double fraction,
                                      std::optional<std::string> message) {
      // The lock covers the callback as well, so on_report must not lead back into this sink on
      // the same thread: the mutex is not recursive.
      std::lock_guard lock(mutex_);
      reports_.push_back({std::string(phase), fraction, std::move(message)});
      if (on_report) {
        on_report(reports_.back());
      }
    };
    return run_clip_downloader(sink, tool_, project_, kLink, "link-test-1", cancel);
  }

  zorvik::testing::ScopedTempFolder temp_;
  fs::path project_;
  fs::path footage_;
  // The order of these members matters: the paths are built from temp_, and the environment
  // entries below from the paths.
  fs::path info_ = temp_.path() / "info.json";
  fs::path log_ = temp_.path() / "calls.log";
  fs::path tool_ = ZORVIK_FAKE_YTDLP;
  ScopedEnv info_env_{"FAKE_YTDLP_INFO", info_.string()};
  ScopedEnv log_env_{"FAKE_YTDLP_LOG", log_.string()};
  std::mutex mutex_;
  std::vector<ProgressReport> reports_;
};

TEST_F(ClipDownloaderTest, DownloadsNamesRecordsAndThenReuses) {
  const auto result = run();
  ASSERT_TRUE(result) << result.error().message << " " << result.error().detail.value_or("");
  // "My trip: day 1/2" loses the colon, gets a space for the slash, and is followed by the clip's
  // id in brackets.
  EXPECT_EQ(result->file_name, "My trip day 1 2 [abc].mp4");
  EXPECT_EQ(fs::path(result->path), footage_ / "My trip day 1 2 [abc].mp4");
  // The size of the file on disk, not the 1,200,000 bytes that the info's two formats add up to.
  EXPECT_EQ(result->size, 1200u);
  EXPECT_FALSE(result->cached);
  EXPECT_EQ(result->uploader, "Someone");
  EXPECT_EQ(result->duration, 12.5);
  EXPECT_FALSE(fs::exists(footage_ / ".dl-link-test-1"));

  const auto sources = nlohmann::json::parse(read_text(footage_ / "sources.json"));
  ASSERT_TRUE(sources.contains("My trip day 1 2 [abc].mp4"));
  EXPECT_EQ(sources["My trip day 1 2 [abc].mp4"]["url"], "https://www.youtube.com/watch?v=abc");

  ASSERT_GE(reports_.size(), 4u);
  EXPECT_EQ(reports_.front().phase, "info");
  EXPECT_EQ(reports_.back().phase, "done");
  EXPECT_EQ(reports_.back().message, "ดาวน์โหลดคลิปเสร็จแล้ว");
  // Equal neighbours are allowed; only a drop in the fraction fails.
  EXPECT_TRUE(std::is_sorted(reports_.begin(), reports_.end(), [](const auto& a, const auto& b) {
    return a.fraction < b.fraction;
  })) << "progress went backwards";
  EXPECT_TRUE(std::any_of(reports_.begin(), reports_.end(),
                          [](const auto& r) { return r.phase == "merge"; }));

  // The info pass and the download pass, with the arguments the tool relies on.
  const std::string log = read_text(log_);
  // The log holds one argument per line. The "--" before the link ends the options, so a link
  // could not be read as one.
  EXPECT_NE(log.find("-J\n--flat-playlist\n--\nhttps://www.youtube.com/watch?v=abc\n"),
            std::string::npos);
  // The second pass works from the info saved in the work folder and does not ask for the link
  // afresh.
  EXPECT_NE(log.find("--load-info-json\n" + (footage_ / ".dl-link-test-1" / "info.json").string()),
            std::string::npos);
  EXPECT_NE(log.find("--no-cache-dir\n"), std::string::npos);
  EXPECT_EQ(log.find("--js-runtimes"), std::string::npos) << "this tool does not know it";

  // The same link again finds the clip and downloads nothing.
  fs::remove(log_);
  const std::string sources_before = read_text(footage_ / "sources.json");
  const auto again = run();
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->cached);
  EXPECT_EQ(again->path, result->path);
  EXPECT_EQ(reports_.back().message, "คลิปนี้ดาวน์โหลดไว้ในโปรเจกต์แล้ว");
  // The info pass may run again to learn the clip's id; it is the download pass that must be
  // absent.
  EXPECT_EQ(read_text(log_).find("--load-info-json"), std::string::npos);
  EXPECT_EQ(read_text(footage_ / "sources.json"), sources_before);
  EXPECT_FALSE(fs::exists(footage_ / ".dl-link-test-1"));
}

TEST_F(ClipDownloaderTest, NamesTheFileByItsExtensionAndAvoidsTakenNames) {
  fs::create_directories(footage_ / "My trip day 1 2 [other].mkv");
  // This name holds the clip's id too, but the ".part" ending must keep it from being reused as
  // the finished clip.
  write_text(footage_ / "My trip day 1 2 [abc].mp4.part", "a partial file is not the clip");
  {
    const ScopedEnv ext("FAKE_YTDLP_EXT", "none");
    const auto result = run();
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->file_name, "My trip day 1 2 [abc].mp4");
    // Leaves the footage folder without a finished clip before the second half.
    fs::remove(result->path);
  }
  // A folder holding the plain name pushes the clip to the numbered name; the folder's name
  // holds the clip's id, but a folder is never taken for the clip.
  write_text(info_, R"({"id":"other","title":"My trip: day 1/2"})");
  // The upper-case extension must come out as ".mkv", with the number placed before it.
  const ScopedEnv ext("FAKE_YTDLP_EXT", "MKV");
  const auto result = run();
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->file_name, "My trip day 1 2 [other] (2).mkv");
}

TEST_F(ClipDownloaderTest, AFinalFileOutsideTheWorkFolderIsNeverMovedIn) {
  const auto outside = temp_.path() / "private.mp4";
  write_text(outside, "not yours");
  const ScopedEnv file("FAKE_YTDLP_ZVFILE", outside.string());
  const auto result = run();
  ASSERT_TRUE(result) << result.error().message;
  // 1200 is the size of the fake's own clip; taking private.mp4 instead would give 9.
  EXPECT_EQ(result->size, 1200u);
  EXPECT_EQ(read_text(outside), "not yours");
}

TEST_F(ClipDownloaderTest, ToolFailuresAndRefusalsLeaveTheFootageAsItWas) {
  {
    const ScopedEnv fail("FAKE_YTDLP_FAIL",
                         "ERROR: [youtube] abc: Private video. Sign in if you've been granted "
                         "access to this video");
    const auto result = run();
    ASSERT_FALSE(result);
    // The code is a C string, so its text is compared and not its address.
    EXPECT_STREQ(result.error().code, "private");
    EXPECT_NE(result.error().detail.value_or("").find("Private video"), std::string::npos);
  }
  write_text(info_, R"({"_type":"playlist","id":"list"})");
  // The log is emptied so that the check below sees this run alone: a playlist is recognised in
  // the info pass and nothing is downloaded.
  fs::remove(log_);
  const auto playlist = run();
  ASSERT_FALSE(playlist);
  EXPECT_STREQ(playlist.error().code, "playlist");
  EXPECT_EQ(read_text(log_).find("--load-info-json"), std::string::npos);

  EXPECT_STREQ(run_clip_downloader([](auto, auto, auto) {}, tool_, project_, "https://localhost/",
                                   "j", core::CancelFlag())
                   .error()
                   .code,
               "invalid_url");
  // The link is a good one here, so the absent tool is the only reason to fail.
  const auto missing = run_clip_downloader([](auto, auto, auto) {}, temp_.path() / "no-tool",
                                           project_, kLink, "j", core::CancelFlag());
  ASSERT_FALSE(missing);
  EXPECT_STREQ(missing.error().code, "tool_missing");
  EXPECT_FALSE(fs::exists(footage_ / "sources.json"));
  EXPECT_FALSE(fs::exists(footage_ / ".dl-link-test-1"));
}

TEST_F(ClipDownloaderTest, CancelEndsTheToolAndWhatItStartedAndRemovesTheWorkFolder) {
  const ScopedEnv hang("FAKE_YTDLP_HANG", temp_.path().string());
  core::CancelSource source;
  const auto result = run(source.flag(), [&](const ProgressReport& report) {
    // A fraction above 0.05 in the download phase shows that the tool is under way, so the cancel
    // arrives in the middle of its work and not before its start.
    if (report.phase == "download" && report.fraction > 0.05) {
      source.set();
    }
  });
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), core::app_error_new("cancelled", "ยกเลิกงานแล้ว"));
  // Blocks until every process that held the fake's lock has ended.
  const int lock = ::open((temp_.path() / "held.lock").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lock, 0);
  // A flock lasts until every copy of the descriptor is closed, including those inherited by child
  // processes. Waiting for it avoids checking the process ids too early.
  EXPECT_EQ(::flock(lock, LOCK_EX), 0);
  ::close(lock);
  const auto tool_pid = read_text(temp_.path() / "tool.pid");
  const auto grandchild_pid = read_text(temp_.path() / "grandchild.pid");
  // With an empty id running() would answer false and the checks below would pass without having
  // looked at a process.
  ASSERT_FALSE(grandchild_pid.empty());
  EXPECT_FALSE(running(tool_pid.substr(0, tool_pid.find('\n'))));
  EXPECT_FALSE(running(grandchild_pid.substr(0, grandchild_pid.find('\n'))));
  EXPECT_FALSE(fs::exists(footage_ / ".dl-link-test-1"));
  EXPECT_FALSE(fs::exists(footage_ / "sources.json"));
}

TEST_F(ClipDownloaderTest, NewerToolsGetTheJavaScriptRuntimesFoundOnPath) {
  // A copy of the fake, so that its version is asked afresh.
  const auto tool = temp_.path() / "bin" / "yt-dlp";
  fs::create_directories(tool.parent_path());
  fs::copy_file(tool_, tool);
  // run() starts whatever tool_ names, so the copy has to replace it.
  tool_ = tool;
  const auto runtimes = temp_.path() / "runtimes";
  write_text(runtimes / "node", "#!/bin/sh\n");
  // The script is written as plain text and needs the execute permission to count as a program on
  // PATH.
  fs::permissions(runtimes / "node", fs::perms::owner_all);
  const ScopedEnv version("FAKE_YTDLP_VERSION", "2026.08.19");
  const char* path = std::getenv("PATH");
  // Placed in front so that this node is found before an installed one; the old entries stay for
  // the commands the fake itself may need.
  const ScopedEnv search("PATH", runtimes.string() + ":" + (path ? path : "/usr/bin:/bin"));
  const auto result = run();
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_NE(read_text(log_).find("--js-runtimes\nnode:" + (runtimes / "node").string() + "\n"),
            std::string::npos);
}

}  // namespace
}  // namespace zorvik::linkimport
