// The start-up collector and the page's reports against the fake error collector: what is sent,
// what stays for the next start and what is tidied away. The crash session state is process-wide;
// CTest runs each test in a process of its own.
#include "core/clock.hpp"
#include "core/crash_session.hpp"
#include "core/scoped_temp_folder.hpp"
#include "crash/collector_client.hpp"
#include "crash/crash_collector.hpp"
#include "crash/crash_settings.hpp"
#include "crash/native_crash_file.hpp"
#include "crash/panic_file.hpp"
#include "crash/session_start.hpp"
#include "crash/ui_report.hpp"
#include "crash_test_files.hpp"
#include "fakes/error_collector/fake_error_collector.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

namespace zorvik::crash {
namespace {

using nlohmann::json;
using ::zorvik::testing::ScopedTempFolder;
namespace fs = std::filesystem;
using testing::read_all;
using testing::set_time;
using testing::write;

// Milliseconds, like now_ and the file times they are subtracted from.
constexpr std::uint64_t kMinute = 60'000;
constexpr std::uint64_t kDay = 24 * 60 * kMinute;

// Gives each test its own folder and fake collector. Tests lay out files, call start(), then
// collect() or send_ui_report(), and judge by the requests received and the files left.
class CollectorTest : public ::testing::Test {
 protected:
  // The fake takes the base URL and key that the client itself uses. routing_ is built from
  // collector_'s server, so collector_ has to be declared before it; it is then also destroyed
  // after it.
  CollectorTest()
      : collector_(collector_base_url(), collector_api_key()), routing_(collector_.server()) {}

  // The earlier session must be on disk before start_crash_session runs, since that is where the
  // start finds the previous run. Settings a test wants in force from the start are likewise
  // written before this call.
  void start(const std::optional<core::Session>& earlier = std::nullopt) {
    if (earlier) {
      write(crash_folder() / "session.json", core::session_to_text(*earlier));
    }
    start_crash_session(app_folder(), "com.velquorin.zorvik");
  }
  fs::path app_folder() const { return temp_.path() / "app"; }
  fs::path crash_folder() const { return app_folder() / "crash"; }
  fs::path wer_root() const { return temp_.path() / "wer"; }
  // None of these folders is created here, so a test that writes nothing to them also covers
  // absent sources. Only the crash files lie inside the app folder.
  CollectorSources sources() const {
    return CollectorSources{.wer_roots = {wer_root()},
                            .dump_folder = temp_.path() / "dumps",
                            .crash_file_folder = app_folder() / "crash" / "minidumps"};
  }
  // Passes the time fixed when the fixture was built, so file ages are exact and don't drift while
  // a test runs.
  void collect() { collect_crash_reports(sources(), now_); }

  // A valid panic file made at `time`.
  void panic_at(std::uint64_t time, std::string message = "boom") {
    CrashFile file;
    file.message = std::move(message);
    file.location = "src/a.cpp:1:2";
    file.version = "0.1.45";
    file.os = "linux";
    file.arch = "x86_64";
    file.time = time;
    file.trail = {"open project"};
    // The time is in the name as well as in the content. Two calls with the same time write the
    // same file, so tests give each panic its own time.
    write(crash_folder() / ("panic-" + std::to_string(time) + "-1.json"),
          core::record::write(file).dump(2));
  }

  std::vector<std::string> sources_sent() const {
    std::vector<std::string> sent;
    for (const auto& event : collector_.events()) {
      sent.push_back(event["source"]);
    }
    return sent;
  }

  ScopedTempFolder temp_;
  fakes::FakeErrorCollector collector_;
  fakes::ScopedTestRouting routing_;
  std::uint64_t now_ = core::unix_millis_now();
};

// A run by another process: its pid differs from this one's. It lasted from 1'000 to 62'500 ms,
// which gives the expected uptime and date.
core::Session earlier_session(std::vector<std::string> trail) {
  return core::Session{.version = "0.1.45",
                       .pid = static_cast<std::uint32_t>(::getpid()) + 1,
                       .started = 1'000,
                       .last = 62'500,
                       .trail = std::move(trail),
                       .memory = "ram 5.3 GB, commit 12.0 GB"};
}

TEST_F(CollectorTest, AnUncleanExitIsReportedOnceWithItsLastBreadcrumb) {
  start(earlier_session({"open project", "render clip"}));
  collect();
  // The second pass must find nothing to send: the first one used up the previous session.
  collect();
  const auto events = collector_.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["source"], "unclean-exit");
  EXPECT_EQ(events[0]["message"], "App closed unexpectedly after \"render clip\"");
  // The event is dated by the session's last sign of life, not by the time of collecting: 62'500
  // ms is 1 minute 2.5 seconds after the epoch.
  EXPECT_EQ(events[0]["date"], "1970-01-01T00:01:02.500Z");
  // (62'500 - 1'000) ms is 61.5 s, cut down to whole seconds.
  EXPECT_EQ(events[0]["data"]["uptime_secs"], 61);
  EXPECT_EQ(events[0]["data"]["memory"], "ram 5.3 GB, commit 12.0 GB");
  EXPECT_EQ(events[0]["data"]["@simple_error"]["type"], "unclean_exit");
  EXPECT_EQ(events[0]["data"]["@trace"], json({"open project", "render clip"}));
  EXPECT_FALSE(core::crash_session_state()->previous_session().has_value());

  // With an empty trail there is no breadcrumb to name, so the message ends early.
  EXPECT_EQ(unclean_exit_event(earlier_session({})).message, "App closed unexpectedly");
}

TEST_F(CollectorTest, PanicFilesAreTidiedAndTenAreReportedPerStart) {
  start();
  for (std::uint64_t i = 0; i < 60; ++i) {
    // Two letters make every message distinct: i = 11 gives "la", i = 27 gives "bb".
    panic_at(now_ - kDay + i * kMinute, "boom " + std::string(1, static_cast<char>('a' + i % 26)) +
                                            std::string(1, static_cast<char>('a' + i / 26)));
  }
  // Has no time in its name, so it is tidied away whatever its content.
  write(crash_folder() / "panic-abc.json", "{}");
  // Valid, but too old at eight days: deleted without a report and not counted among the 61.
  panic_at(now_ - 8 * kDay);
  // Unreadable, and among the first ten once the folder is tidied.
  write(crash_folder() / ("panic-" + std::to_string(now_ - kDay + 15 * kMinute + 1) + "-1.json"),
        "not json");

  collect();

  // 61 with a recent time: the 11 oldest go; of the 50 left the first 10 are handled: the
  // unreadable one is deleted, the other 9 reported (and deleted).
  const auto events = collector_.events();
  ASSERT_EQ(events.size(), 9u);
  EXPECT_EQ(events[0]["source"], "panic");
  EXPECT_EQ(events[0]["tags"], json({"linux", "panic"}));
  // The 11 oldest, i = 0 to 10, were dropped, so the first one reported is i = 11.
  EXPECT_EQ(events[0]["message"], "panic: boom la");
  EXPECT_EQ(events[0]["data"]["@simple_error"]["stack_trace"], "at src/a.cpp:1:2\n");
  EXPECT_EQ(events[0]["data"]["location"], "src/a.cpp:1:2");
  const auto left = list_panic_files(crash_folder());
  EXPECT_EQ(left.size(), 40u);
  EXPECT_FALSE(fs::exists(crash_folder() / "panic-abc.json"));
  EXPECT_FALSE(
      fs::exists(crash_folder() / ("panic-" + std::to_string(now_ - 8 * kDay) + "-1.json")));
  // The ten handled are i = 11 to 19 and the unreadable file, which sorts between 15 and 16. The
  // oldest one left is therefore i = 20.
  EXPECT_EQ(left.front().filename(),
            "panic-" + std::to_string(now_ - kDay + 20 * kMinute) + "-1.json");
}

// The settings file is written before start(), so the whole run is switched off. The valid panic
// file and the previous session both stay, unsent; only the misnamed file goes.
TEST_F(CollectorTest, WithReportingOffOnlyTheFolderIsTidied) {
  write(app_folder() / "crash-settings.json", R"({"enabled":false})");
  start(earlier_session({"x"}));
  panic_at(now_ - kMinute);
  write(crash_folder() / "panic-abc.json", "{}");
  collect();
  EXPECT_EQ(collector_.request_count(), 0u);
  EXPECT_FALSE(fs::exists(crash_folder() / "panic-abc.json"));
  EXPECT_EQ(list_panic_files(crash_folder()).size(), 1u);
  EXPECT_TRUE(core::crash_session_state()->previous_session().has_value());
}

TEST_F(CollectorTest, AFailingCollectorKeepsTheFilesAndStopsBeforeNativeCrashes) {
  start();
  panic_at(now_ - 3 * kMinute, "first");
  panic_at(now_ - 2 * kMinute, "second");
  write(app_folder() / "crash" / "minidumps" / native_crash_file_name(now_ - kMinute, 5),
        R"({"schema":1,"signal":"SIGSEGV","code":"SEGV_MAPERR","version":"0.1.45",)"
        R"("time":1,"pid":5})");
  collector_.answer_next({500});
  collect();
  // One request, though two panics and a native crash were waiting: the first refusal ends the
  // pass. Both panic files are kept for a later start, and the state file is absent because native
  // crashes weren't reached.
  EXPECT_EQ(collector_.request_count(), 1u);
  EXPECT_EQ(list_panic_files(crash_folder()).size(), 2u);
  EXPECT_FALSE(fs::exists(crash_folder() / kCollectorStateFile));
}

// A `Report.wer` in the folder `name` under the test's report root.
void write_report(const fs::path& root, const std::string& name, const std::string& text,
                  std::uint64_t time, bool utf16) {
  std::string bytes = text;
  if (utf16) {
    // The byte order mark of UTF-16 little-endian. Following each byte with a zero is right for
    // ASCII text only, which is all that report_text holds.
    bytes = "\xFF\xFE";
    for (char c : text) {
      bytes += c;
      bytes += '\0';
    }
  }
  write(root / name / "Report.wer", bytes);
  // Comes after the write, which would reset the time. The text holds no time, so the file's
  // modification time has to date the report.
  set_time(root / name / "Report.wer", time);
}

// Name and value are separate lines joined by their index, and the indexes have gaps, as a reader
// must accept. The application goes into Sig[0] and app_name into AppName, so a test can make
// either one name the app.
std::string report_text(const std::string& application, const std::string& app_name,
                        const std::string& module = "ntdll.dll") {
  return "Version=1\r\nEventType=APPCRASH\r\nFriendlyEventName=Stopped working\r\n"
         "Sig[0].Name=Application Name\r\nSig[0].Value=" +
         application +
         "\r\nSig[1].Name=Application Version\r\nSig[1].Value=0.1.45.0\r\n"
         "Sig[3].Name=Fault Module Name\r\nSig[3].Value=" +
         module +
         "\r\n"
         "Sig[6].Name=Exception Code\r\nSig[6].Value=c0000005\r\n"
         "Sig[7].Name=Exception Offset\r\nSig[7].Value=000a1b2c\r\n"
         "DynamicSig[1].Name=OS Version\r\nDynamicSig[1].Value=10.0.19045\r\n"
         "AppName=" +
         app_name + "\r\n";
}

// Five sources are laid out by age and one more lies past the age limit. The events must come back
// in order of time across the kinds: two reports, the dump, then the crash file.
TEST_F(CollectorTest, NativeCrashesAreSentOldestFirstAndOnlyOnce) {
  start();
  write_report(wer_root(), "AppCrash_zorvik.exe_abc123", report_text("zorvik.exe", "Zorvik"),
               now_ - 5 * kMinute, true);
  write_report(wer_root(), "AppCrash_zorvik.exe_def456",
               report_text("other.exe", "Zorvik Helper", "helper.dll"), now_ - 4 * kMinute, false);
  // The folder's name holds zorvik.exe, yet the content names another program, so the folder's
  // name alone must not get it reported.
  write_report(wer_root(), "AppCrash_zorvik.exe_0000aa", report_text("other.exe", "Other"),
               now_ - 3 * kMinute, false);
  write_report(wer_root(), "AppCrash_zorvik.exe_old999", report_text("zorvik.exe", "Zorvik"),
               now_ - 8 * kDay, false);
  // Five bytes over 3 MiB, shown as "3 MB" in the message.
  write(temp_.path() / "dumps" / "zorvik.exe.4242.dmp", std::string(3 * 1024 * 1024 + 5, 'd'));
  set_time(temp_.path() / "dumps" / "zorvik.exe.4242.dmp", now_ - 2 * kMinute);
  NativeCrashFile file;
  file.signal = "SIGSEGV";
  file.code = "SEGV_MAPERR";
  file.version = "0.1.45";
  file.time = now_ - kMinute;
  file.pid = 5;
  const auto crash_file =
      app_folder() / "crash" / "minidumps" / native_crash_file_name(file.time, 5);
  write(crash_file, core::record::write(file).dump());
  // Gives the file the same time as its content and name, so it is the newest source by each of
  // them.
  set_time(crash_file, now_ - kMinute);

  collect();

  const auto events = collector_.events();
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0]["message"], "Windows crash: APPCRASH in ntdll.dll (c0000005) +000a1b2c");
  EXPECT_EQ(events[0]["data"]["@simple_error"]["type"], "APPCRASH c0000005");
  EXPECT_EQ(events[0]["data"]["@simple_error"]["stack_trace"], "ntdll.dll+000a1b2c");
  EXPECT_EQ(events[0]["data"]["@version"], "0.1.45.0");
  EXPECT_EQ(events[0]["data"]["wer_event"], "Stopped working");
  EXPECT_EQ(events[0]["data"]["wer_signature"]["Exception Code"], "c0000005");
  EXPECT_EQ(events[0]["data"]["wer_dynamic"], json({{"OS Version", "10.0.19045"}}));
  // Nothing in the report text says linux: that tag comes from the system the collector runs on,
  // even for a Windows report.
  EXPECT_EQ(events[0]["tags"], json({"linux", "windows-crash", "native-crash"}));
  // Named by AppName only: reported; naming neither: skipped.
  EXPECT_EQ(events[1]["message"], "Windows crash: APPCRASH in helper.dll (c0000005) +000a1b2c");
  EXPECT_EQ(events[2]["message"],
            "Windows crash dump written for zorvik.exe (3 MB, file not uploaded)");
  EXPECT_EQ(events[3]["source"], "linux-crash");
  // The mark moves to the time of the newest crash delivered. The dump stays on disk, so this mark
  // is what keeps the second collect() from reporting it again.
  EXPECT_EQ(read_native_seen(crash_folder()), now_ - kMinute);
  EXPECT_FALSE(fs::exists(crash_file));  // delivered in full
  EXPECT_TRUE(fs::exists(temp_.path() / "dumps" / "zorvik.exe.4242.dmp"));

  collect();
  EXPECT_EQ(collector_.events().size(), 4u);
}

TEST_F(CollectorTest, PageReportsOnceEachAndTwentyInTenMinutes) {
  start();
  UiReport report;
  report.kind = "error";
  report.message = "retry 3 failed";
  EXPECT_TRUE(send_ui_report(report));
  report.message = "retry 4 failed";  // the same failure
  EXPECT_FALSE(send_ui_report(report));
  // Letters, not digits, because messages that differ only in a number count as one failure. These
  // 19 and the first report fill the limit of 20.
  for (char letter = 'a'; letter < 'a' + 19; ++letter) {
    report.message = std::string("failure ") + letter;
    EXPECT_TRUE(send_ui_report(report)) << letter;
  }
  report.message = "one too many";
  EXPECT_FALSE(send_ui_report(report));
  // Both the repeat and the report over the limit were refused before a request was made.
  EXPECT_EQ(collector_.request_count(), 20u);
}

TEST_F(CollectorTest, AnErrorStatusAnswersFalseAndTheFailureIsNotRetried) {
  start();
  UiReport report;
  report.kind = "error";
  report.message = "broken";
  collector_.answer_next({500});
  EXPECT_FALSE(send_ui_report(report));
  // The failed attempt still counts as this failure's one report, so the repeat makes no request.
  // Panic files differ: they wait for another start.
  EXPECT_FALSE(send_ui_report(report));
  EXPECT_EQ(collector_.request_count(), 1u);
  // The fake records an event even when it answers with an error.
  const auto event = collector_.events().at(0);
  EXPECT_EQ(event["data"]["@trace"], json({"app start 0.1.45"}));
}

TEST_F(CollectorTest, NothingIsSentBeforeTheSessionOrWhileSwitchedOff) {
  UiReport report;
  report.kind = "error";
  report.message = "too early";
  EXPECT_FALSE(send_ui_report(report));
  start();
  // Switched off after the start, so the running session has to heed the change without a restart.
  ASSERT_TRUE(set_crash_reporting_enabled(false));
  EXPECT_FALSE(send_ui_report(report));
  EXPECT_EQ(collector_.request_count(), 0u);
}

}  // namespace
}  // namespace zorvik::crash
