// The diagnostics report and its sending, against the fake error collector.
#include "crash/diagnostics.hpp"
#include "core/crash_session.hpp"
#include "core/http_test_routing.hpp"
#include "core/scoped_temp_folder.hpp"
#include "crash/collector_client.hpp"
#include "crash/session_start.hpp"
#include "crash_test_files.hpp"
#include "fakes/error_collector/fake_error_collector.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

namespace zorvik::crash {
namespace {

using nlohmann::json;
using testing::write;
using ::zorvik::testing::ScopedTempFolder;

// Lists libraries from outside the system's folders and the app's own. /usr/local/lib counts as
// foreign although /usr/lib doesn't, and a system folder counts only at the start of a path, so
// the libz.so.1 under /tmp is listed. [vdso] is no file.
TEST(Diagnostics, ForeignLibrariesOnly) {
  const std::string maps =
      "7f00-7f10 r-xp 00000000 08:01 1 /usr/lib/x86_64-linux-gnu/libc.so.6\n"
      "7f10-7f20 r--p 00000000 08:01 2 /home/somchai/hooks/libspy.so\n"
      "7f20-7f30 r-xp 00000000 08:01 2 /home/somchai/hooks/libspy.so\n"
      "7f30-7f40 r-xp 00000000 08:01 3 /opt/vendor/lib/libinject.so.2\n"
      "7f40-7f50 r-xp 00000000 08:01 4 /usr/local/lib/libextra.so (deleted)\n"
      "7f50-7f60 r-xp 00000000 08:01 5 /app/bin/libzorvik_own.so\n"
      "7f60-7f70 r-xp 00000000 08:01 6 /app/bin/zorvik\n"
      "7f70-7f80 r-xp 00000000 00:00 0 [vdso]\n"
      "7f80-7f90 r-xp 00000000 08:01 7 /lib/x86_64-linux-gnu/libm.so.6\n"
      "7f90-7fa0 r-xp 00000000 08:01 8 /tmp/.mount_x/usr/lib/libz.so.1\n";
  // File names only, so the home folder's user name doesn't show. They are sorted, libspy.so
  // appears once despite two mappings, and " (deleted)" is dropped.
  EXPECT_EQ(foreign_modules_from(maps, std::filesystem::path("/app/bin")),
            (std::vector<std::string>{"libextra.so", "libinject.so.2", "libspy.so", "libz.so.1"}));
}

TEST(Diagnostics, MemoryAndReference) {
  // The kB values are divided by 1024 twice: 16777216 gives 16.0. The commit left is the limit
  // less what is committed, 20000000 - 7417152 = 12582848 kB, or 12.0 GB.
  EXPECT_EQ(diagnostics_memory_text("MemTotal: 16777216 kB\nMemAvailable: 5557452 kB\n"
                                    "CommitLimit: 20000000 kB\nCommitted_AS: 7417152 kB\n"),
            "16.0 GB installed · 5.3 GB free · commit 12.0 GB left");
  // Without MemTotal there is no text at all, rather than a partial one.
  EXPECT_EQ(diagnostics_memory_text("MemAvailable: 1 kB\nCommitLimit: 2 kB\nCommitted_AS: 1 kB\n"),
            std::nullopt);
  // References vary from call to call, so many are drawn to test the alphabet.
  for (int i = 0; i < 200; ++i) {
    const std::string reference = diagnostics_reference();
    ASSERT_EQ(reference.size(), 8u);
    EXPECT_TRUE(reference.starts_with("Z-"));
    // The search starts at 2 to pass over "Z-", whose hyphen isn't in the alphabet. The six
    // characters after it avoid I, L, O, 0 and 1, which are easily misread.
    EXPECT_EQ(reference.find_first_of("ILO01", 2), std::string::npos) << reference;
    EXPECT_EQ(reference.find_first_not_of("ABCDEFGHJKMNPQRSTUVWXYZ23456789", 2), std::string::npos);
  }
}

// Holds no routing, as the preview sends nothing; the sending tests set their own, and one of them
// needs two in turn.
class DiagnosticsSendTest : public ::testing::Test {
 protected:
  DiagnosticsSendTest() : collector_(collector_base_url(), collector_api_key()) {}

  // Everything is written before start_crash_session, which reads the settings and the earlier
  // session. That session ran from 1000 to 31'000 ms, so 30 seconds, and the five bytes in
  // minidumps are the one waiting file of the preview.
  void start_off() {
    const auto app = temp_.path() / "app";
    write(app / "crash-settings.json", R"({"enabled":false})");
    core::Session earlier{.version = "0.1.45",
                          .pid = static_cast<std::uint32_t>(::getpid()) + 1,
                          .started = 1000,
                          .last = 31'000,
                          .trail = {"open /home/somchai/a.mp4"},
                          .memory = std::nullopt};
    write(app / "crash" / "session.json", core::session_to_text(earlier));
    write(app / "crash" / "minidumps" / "zorvik-1-2.json", "12345");
    start_crash_session(app, "com.velquorin.zorvik");
  }

  ScopedTempFolder temp_;
  fakes::FakeErrorCollector collector_;
};

TEST_F(DiagnosticsSendTest, PreviewWithReportingOffStillShowsTheUncleanRun) {
  start_off();
  const json report = diagnostics_json(build_diagnostics_report());
  EXPECT_EQ(report["app"], "Zorvik 0.1.45 (release)");
  EXPECT_TRUE(report["os"].get<std::string>().ends_with(" · x86_64"));
  EXPECT_EQ(report["crash_reports"], "off");
  EXPECT_EQ(report["minidumps"], json({{"waiting", 1}, {"bytes", 5}}));
  // The trail is cleaned for the report: the path becomes <path> and only the extension stays. A
  // session without a memory text gives null.
  EXPECT_EQ(report["last_run"], json({{"ended", "unexpectedly"},
                                      {"uptime_secs", 30},
                                      {"memory", nullptr},
                                      {"trail", {"open <path>.mp4"}}}));
  // The current run's own trail, separate from the earlier run's under last_run.
  EXPECT_EQ(report["trail"], json({"app start 0.1.45"}));
  EXPECT_EQ(report["zorvik_crashes"], json::array());
  EXPECT_TRUE(report["third_party_dlls"].is_array());
  EXPECT_TRUE(report["cpu_cores"].get<int>() > 0);
  std::vector<std::string> keys;
  for (const auto& [key, value] : report.items()) {
    keys.push_back(key);
  }
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
}

TEST_F(DiagnosticsSendTest, SentWithReportingOffAndAnsweredWithTheReference) {
  start_off();
  fakes::ScopedTestRouting routing(collector_.server());
  // The note arrives with its outer spaces trimmed and the token's value replaced by [key].
  // Reporting is off, yet a report the user sends still goes out.
  const auto reference = send_diagnostics("  ช่วยด้วย token=abc  ");
  ASSERT_TRUE(reference) << reference.error();
  ASSERT_EQ(collector_.events().size(), 1u);
  const json event = collector_.events()[0];
  EXPECT_EQ(event["type"], "log");
  EXPECT_EQ(event["source"], "user-diagnostics");
  // The reference returned to the caller is the one in the message, the tags and the data, so the
  // event can be found by it.
  EXPECT_EQ(event["message"], "User diagnostics " + *reference);
  EXPECT_EQ(event["tags"], json({"linux", "user-diagnostics", *reference}));
  EXPECT_EQ(event["data"]["@level"], "info");
  EXPECT_EQ(event["data"]["note"], "ช่วยด้วย token=[key]");
  EXPECT_EQ(event["data"]["reference"], *reference);
  EXPECT_EQ(event["data"]["crash_reports"], "off");
  EXPECT_EQ(event["data"]["last_run"]["ended"], "unexpectedly");

  // A blank note is left out; the same report again is sent again (no duplicate guard).
  ASSERT_TRUE(send_diagnostics(" \n "));
  EXPECT_FALSE(collector_.events().at(1)["data"].contains("note"));
}

TEST_F(DiagnosticsSendTest, RefusalsAreThaiTexts) {
  start_off();
  {
    // The block ends this routing before the next one is set, so the two don't overlap.
    fakes::ScopedTestRouting routing(collector_.server());
    collector_.answer_next({403});
    EXPECT_EQ(send_diagnostics("x"),
              std::unexpected(std::string("ส่งไม่สำเร็จ (HTTP 403) ลองใหม่อีกครั้ง")));
  }
  // Nothing listens on port 1: the connection is refused.
  core::http::testing::set_test_routing(
      {fakes::host_of_url(collector_base_url()) + ":443:127.0.0.1:1"},
      collector_.server().ca_file().string());
  // A refused connection has no HTTP status, so this text speaks of the connection where the one
  // above gives the number.
  EXPECT_EQ(send_diagnostics("x"),
            std::unexpected(std::string("ส่งไม่สำเร็จ ตรวจการเชื่อมต่ออินเทอร์เน็ตแล้วลองใหม่")));
  // Set by hand rather than by a scoped object, so it has to be cleared by hand as well.
  core::http::testing::clear_test_routing();
}

}  // namespace
}  // namespace zorvik::crash
