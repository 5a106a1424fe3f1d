/*
 * Runs the installer of the pinned clip tool against a fake HTTPS server standing in for
 * github.com, and checks how an existing tool is looked up. The fixture derives the expected hash
 * and size from body_, so a test registers a reply for the release path and then calls install().
 * That call routes requests to the server, installs into a folder under a temporary one and
 * appends progress to events_. The last test skips the fixture and steers the lookup through PATH
 * and ZORVIK_YTDLP.
 */
#include "linkimport/clip_tool.hpp"

#include "core/clock.hpp"
#include "core/job_context.hpp"
#include "core/jobs.hpp"
#include "core/scoped_temp_folder.hpp"
#include "fakes/fake_https_server.hpp"
#include "linkimport/test_support.hpp"

#include <gtest/gtest.h>
#include <openssl/sha.h>

#include <span>

namespace zorvik::linkimport {
namespace {

namespace fs = std::filesystem;
using fakes::FakeHttpsServer;
using fakes::ScopedTestRouting;
using testing::read_text;
using testing::ScopedEnv;
using testing::write_text;

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
  return core::to_hex(std::span<const unsigned char>(digest, sizeof digest));
}

// Member order matters: dir_ is built from temp_, and the constructor body reads server_ and
// body_, which are initialised before it runs.
class ClipToolTest : public ::testing::Test {
 protected:
  ClipToolTest() {
    spec_.version = "2026.08.19";
    spec_.file_name = "yt-dlp";
    spec_.url = server_.url("/yt-dlp/yt-dlp/releases/download/2026.08.19/yt-dlp");
    spec_.sha256 = sha256_hex(body_);
    spec_.size = body_.size();
    spec_.approx_mb = 1;
    spec_.license = "Unlicense (yt-dlp)";
  }

  core::Result<fs::path> install() {
    // The routing lasts for this one call, so it has to be in place before install_clip_tool
    // connects.
    const ScopedTestRouting routing(server_);
    const auto progress = core::job_progress_new(
        "link-1", [&](const core::ProgressEvent& event) { events_.push_back(event); });
    return install_clip_tool(spec_, dir_, progress, core::CancelFlag());
  }

  // 300,000 filler bytes plus a 10-byte script line make 300,010 bytes.
  std::string body_ = std::string(300'000, 'y') + "#!/bin/sh\n";
  FakeHttpsServer server_{{"github.com"}};
  zorvik::testing::ScopedTempFolder temp_;
  fs::path dir_ = temp_.path() / "yt-dlp";
  ClipToolSpec spec_;
  std::vector<core::ProgressEvent> events_;
};

TEST_F(ClipToolTest, InstallsTheVerifiedToolExecutableAndPrunesOlderVersions) {
  // Only the first two names are pruned: a four-digit year, month and day, with an optional fourth
  // part. A two-digit year or a missing day does not count as a version.
  for (const char* folder : {"2025.01.02", "2025.01.02.3", "tmp", "25.01.02", "2025.01"}) {
    fs::create_directories(dir_ / folder);
  }
  // The name looks like an old version, but it is a file, so pruning must leave it.
  write_text(dir_ / "2024.01.02", "a file, not a version folder");
  server_.get("/yt-dlp/yt-dlp/releases/download/2026.08.19/yt-dlp",
              FakeHttpsServer::reply(200, body_));

  const auto path = install();
  ASSERT_TRUE(path) << path.error().message << " " << path.error().detail.value_or("");
  EXPECT_EQ(*path, dir_ / "2026.08.19" / "yt-dlp");
  EXPECT_EQ(read_text(*path), body_);
  // The mask keeps the set-ID and sticky bits too, so the mode must be exactly 0755.
  EXPECT_EQ(fs::status(*path).permissions() & fs::perms::all, static_cast<fs::perms>(0755));
  for (const char* gone : {"2025.01.02", "2025.01.02.3"}) {
    EXPECT_FALSE(fs::exists(dir_ / gone)) << gone;
  }
  for (const char* kept : {"tmp", "25.01.02", "2025.01", "2024.01.02", "2026.08.19"}) {
    EXPECT_TRUE(fs::exists(dir_ / kept)) << kept;
  }
  ASSERT_FALSE(events_.empty());
  // Fetching the tool takes up the first 10 percent of the job, and the last event lands exactly
  // on 10.
  for (const auto& event : events_) {
    EXPECT_EQ(event.phase, "tool");
    EXPECT_LE(event.pct, 10);
    EXPECT_EQ(event.message, "กำลังเตรียมตัวดาวน์โหลดคลิป (ครั้งแรกครั้งเดียว ~1 MB)");
  }
  EXPECT_EQ(events_.back().pct, 10);

  // Installed: nothing is asked again.
  events_.clear();
  ASSERT_TRUE(install());
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_TRUE(events_.empty());
}

TEST_F(ClipToolTest, ACopyOfAnotherSizeIsReplaced) {
  // These 13 bytes sit at the final path but do not match the expected 300,010, so the file is not
  // taken as installed.
  write_text(dir_ / "2026.08.19" / "yt-dlp", "old and short");
  server_.get("/yt-dlp/yt-dlp/releases/download/2026.08.19/yt-dlp",
              FakeHttpsServer::reply(200, body_));
  ASSERT_TRUE(install());
  EXPECT_EQ(read_text(dir_ / "2026.08.19" / "yt-dlp"), body_);
}

TEST_F(ClipToolTest, NetworkFailuresSayItIsTheFirstUseDownload) {
  // The reply carries 1,000 bytes against a full length of 300,010, so the transfer ends early.
  server_.get("/yt-dlp/yt-dlp/releases/download/2026.08.19/yt-dlp",
              FakeHttpsServer::short_body(body_.substr(0, 1000), body_.size()));
  const auto result = install();
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error().code, "network");
  EXPECT_EQ(result.error().message,
            "ดาวน์โหลดตัวช่วยนำเข้าจากลิงก์ไม่สำเร็จ ตรวจอินเทอร์เน็ตแล้วลองใหม่ (ใช้ครั้งแรกครั้งเดียว ~0 MB)");
  EXPECT_TRUE(result.error().detail);
  EXPECT_TRUE(fs::exists(dir_ / "2026.08.19" / "yt-dlp.part"));

  // Clears the partial file so that the second attempt does not start with bytes left by the
  // first.
  fs::remove(dir_ / "2026.08.19" / "yt-dlp.part");

  // A 404 is an answer from the server, so it gets its own code instead of "network".
  server_.get("/yt-dlp/yt-dlp/releases/download/2026.08.19/yt-dlp",
              FakeHttpsServer::reply(404, "gone"));
  const auto other = install();
  ASSERT_FALSE(other);
  EXPECT_STREQ(other.error().code, "download_failed");
}

TEST(ClipToolPath, OverrideThenPathElseNotInstalled) {
  zorvik::testing::ScopedTempFolder temp;
  const auto tool = temp.path() / "my-yt-dlp";
  write_text(tool, "#!/bin/sh\n");
  const auto empty_bin = temp.path() / "bin";
  fs::create_directories(empty_bin);
  // With PATH reduced to an empty folder, a yt-dlp installed on the machine cannot be found.
  const ScopedEnv path("PATH", empty_bin.string());
  {
    const ScopedEnv override_tool("ZORVIK_YTDLP", tool.string());
    ASSERT_EQ(clip_tool_path(), tool);
    EXPECT_TRUE(clip_tool_installed(tool, pinned_clip_tool())) << "trusted whatever its size";
  }
  {
    const ScopedEnv override_tool("ZORVIK_YTDLP", (temp.path() / "missing").string());
    const auto missing = clip_tool_path();
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              core::app_error_new("not_installed",
                                  "ไม่พบตัวช่วยนำเข้าจากลิงก์ (yt-dlp) ติดตั้งแพ็กเกจ yt-dlp แล้วลองใหม่"));
    EXPECT_FALSE(ensure_clip_tool(
        core::JobContext{core::job_progress_new("j", [](const auto&) {}), core::CancelFlag()}));
  }
  write_text(empty_bin / "yt-dlp", "#!/bin/sh\n");
  // write_text leaves the file without execute permission, so it is added here to make the file a
  // program.
  fs::permissions(empty_bin / "yt-dlp", fs::perms::owner_all);
  const ScopedEnv no_override("ZORVIK_YTDLP", std::nullopt);
  ASSERT_EQ(clip_tool_path(), empty_bin / "yt-dlp");
  EXPECT_TRUE(clip_tool_installed(empty_bin / "yt-dlp", pinned_clip_tool()));
  // The same file passed while the override named it; without the override it is refused.
  EXPECT_FALSE(clip_tool_installed(tool, pinned_clip_tool()));
}

}  // namespace
}  // namespace zorvik::linkimport
