// Crash events as the collector receives them, their fingerprints and the send guard.
#include "crash/collector_client.hpp"
#include "crash/crash_event.hpp"
#include "crash/native_crash_file.hpp"
#include "crash/ui_report.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::crash {
namespace {

using nlohmann::json;

// Turns page reports, hand-made events and a native crash file into the collector's JSON through
// build_crash_event and compares the result field by field. The last two tests cover the
// fingerprint that tells failures apart and the guard that limits sending. Times go in as plain
// numbers or time points, so nothing here waits or depends on the hour. The environment below is
// fixed and its values come back in the expected data, so a change to it must be matched there.
AppEnvironment environment() {
  return AppEnvironment{.version = "0.1.45",
                        .identifier = "com.velquorin.zorvik",
                        .os_version = std::nullopt,
                        .os_name = "linux",
                        .architecture = "x86_64",
                        .runtime_version = "WebKitGTK 2.50.6",
                        .debug_build = false};
}

TEST(CrashEvent, AFailedJobIsALogEntryWithItsCode) {
  UiReport report;
  report.kind = "job";
  report.message = "ignored for jobs";
  report.job_kind = "export";
  report.code = "ffmpeg_failed";
  report.reason = "exit 1";
  report.route = "/project/:id/render";
  // 86'400'123 ms is one day (86'400'000) plus 123 ms, which gives the date
  // 1970-01-02T00:00:00.123Z expected below.
  const json built = build_crash_event(ui_report_event(report, {"route /", "job export running"}),
                                       environment(), 86'400'123);
  EXPECT_EQ(built["type"], "log");
  EXPECT_EQ(built["source"], "job:export");
  EXPECT_EQ(built["message"], "export failed: ffmpeg_failed (exit 1)");
  EXPECT_EQ(built["date"], "1970-01-02T00:00:00.123Z");
  EXPECT_EQ(built["tags"], json({"linux", "job", "code:ffmpeg_failed"}));
  const json& data = built["data"];
  EXPECT_EQ(data["@level"], "error");
  EXPECT_FALSE(data.contains("@simple_error"));
  EXPECT_EQ(data["@version"], "0.1.45");
  EXPECT_EQ(data["@submission_method"], "job:export");
  EXPECT_EQ(data["@trace"], json({"route /", "job export running"}));
  EXPECT_EQ(data["route"], "/project/:id/render");
  // nlohmann reads a braced list as an object when each item is a pair that starts with a string.
  // The unset os_version must appear as null and not be left out.
  EXPECT_EQ(data["@environment"],
            json({{"o_s_name", "linux"},
                  {"o_s_version", nullptr},
                  {"architecture", "x86_64"},
                  {"runtime_version", "WebKitGTK 2.50.6"},
                  {"data", {{"app_identifier", "com.velquorin.zorvik"}, {"debug_build", false}}}}));
  // Keys in ascending byte order, as the collector's JSON map writes them.
  EXPECT_EQ(built.dump().find(R"({"data":)"), 0u);
}

TEST(CrashEvent, APageErrorCarriesItsStacksAndNoTraceWhenTheTrailIsEmpty) {
  UiReport report;
  report.kind = "unhandledrejection";
  report.message = "boom at /home/somchai/a.mp4";
  report.stack = "at f (app.js:1:2)";
  report.component_stack = "in Screen";
  const CrashEvent event = ui_report_event(report, {});
  const json built = build_crash_event(event, environment(), 1);
  EXPECT_EQ(built["type"], "error");
  EXPECT_EQ(built["source"], "ui");
  EXPECT_EQ(built["tags"], json({"linux", "ui", "unhandledrejection"}));
  const json& simple = built["data"]["@simple_error"];
  EXPECT_EQ(simple["type"], "Error");
  // Both places must carry the same text, so this compares them with each other and not with the
  // raw message.
  EXPECT_EQ(simple["message"], built["message"]);
  EXPECT_EQ(simple["stack_trace"], "at f (app.js:1:2)\n\nComponent stack:\nin Screen");
  EXPECT_FALSE(built["data"].contains("@level"));
  EXPECT_FALSE(built["data"].contains("@trace"));

  // With the component stack gone too, a stack of blanks counts as none: the event gets no stack
  // trace instead of an empty one.
  report.stack = "  ";
  report.component_stack.reset();
  EXPECT_FALSE(ui_report_event(report, {}).stack_trace.has_value());
}

TEST(CrashEvent, OwnDataIsScrubbedAndReplacesTheFixedKeys) {
  CrashEvent event = crash_event_new(EventLevel::error, "panic", "m", {"token=abc"});
  // The event's own data is laid over the fixed keys, so 9.9.9 wins over both event.version and
  // the environment's 0.1.45.
  event.data["@version"] = "9.9.9";
  event.data["path"] = "/home/anan/clip.mov";
  event.data["nested"] = {{"key", "Bearer abc"}, {"n", 2}};
  event.version = "0.1.44";
  // Zero is a real date, not "unset": were it taken as unset, the 99 passed below would give
  // .099Z.
  event.date_millis = 0;
  const json built = build_crash_event(event, environment(), 99);
  EXPECT_EQ(built["date"], "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(built["data"]["@version"], "9.9.9");
  EXPECT_EQ(built["data"]["path"], "<path>.mov");
  EXPECT_EQ(built["data"]["nested"], json({{"key", "Bearer [key]"}, {"n", 2}}));
  EXPECT_EQ(built["data"]["@trace"], json({"token=[key]"}));
}

TEST(CrashEvent, NativeCrashFilesTellTheSignalAndTheModule) {
  NativeCrashFile file;
  file.signal = "SIGSEGV";
  file.code = "SEGV_MAPERR";
  file.address = "0x0";
  file.module = "zorvik";
  file.offset = "0x1a2b";
  file.thread = "main";
  file.frames = {"zorvik+0x1a2b", "libc.so.6+0x2724a"};
  file.version = "0.1.45";
  // The crash's own time, 5000 ms, becomes 00:00:05.000Z and goes before the 1 passed to
  // build_crash_event.
  file.time = 5000;
  file.trail = {"about to fault"};
  const json built = build_crash_event(native_crash_event(file), environment(), 1);
  EXPECT_EQ(built["source"], "linux-crash");
  EXPECT_EQ(built["message"], "Linux crash: SIGSEGV in zorvik (SEGV_MAPERR) +0x1a2b");
  EXPECT_EQ(built["tags"], json({"linux", "linux-crash", "native-crash"}));
  EXPECT_EQ(built["data"]["@simple_error"]["type"], "SIGSEGV SEGV_MAPERR");
  EXPECT_EQ(built["data"]["@simple_error"]["stack_trace"], "zorvik+0x1a2b\nlibc.so.6+0x2724a\n");
  EXPECT_EQ(built["data"]["@trace"], json({"about to fault"}));
  EXPECT_EQ(built["date"], "1970-01-01T00:00:05.000Z");
}

TEST(CrashFingerprint, DigitsAndTrailingLinesDoNotTellEventsApart) {
  // A whole run of digits becomes one #, so 12 gives # and not ##. Hex letters stay, which turns
  // 0x1f into #x#f.
  EXPECT_EQ(normalize_digits("retry 3 of 12, code 0x1f"), "retry # of #, code #x#f");
  CrashEvent a = crash_event_new(EventLevel::error, "ui", "retry 3 failed", {});
  CrashEvent b = crash_event_new(EventLevel::error, "ui", "retry 4 failed", {"other trail"});
  EXPECT_EQ(crash_fingerprint(a), crash_fingerprint(b));
  // The stacks match although they differ in blank lines, indentation, digits and the fifth line
  // of text: the first four trimmed lines agree.
  a.stack_trace = "\n  at one (a.js:1)\n\nat two\nat three\nat four\nat five 1";
  b.stack_trace = "at one (a.js:7)  \nat two\nat three\nat four\nat six";
  EXPECT_EQ(crash_fingerprint(a), crash_fingerprint(b));
  b.stack_trace = "at one\nat two";
  EXPECT_NE(crash_fingerprint(a), crash_fingerprint(b));
  EXPECT_NE(crash_fingerprint(crash_event_new(EventLevel::error, "job:x", "m", {})),
            crash_fingerprint(crash_event_new(EventLevel::error, "ui", "m", {})));
}

TEST(SendGuard, SameFailureOnceAndTwentyInAnyTenMinutes) {
  SendGuard guard;
  const auto start = std::chrono::steady_clock::time_point(std::chrono::hours(1));
  EXPECT_TRUE(guard.admit(1, start));
  EXPECT_FALSE(guard.admit(1, start + std::chrono::hours(2)));  // never forgotten in a run
  // Fingerprints 2 to 20 are 19 sends and make twenty with the first. The refused repeat above
  // must not use up a place.
  for (std::uint64_t fingerprint = 2; fingerprint <= 20; ++fingerprint) {
    EXPECT_TRUE(guard.admit(fingerprint, start + std::chrono::seconds(fingerprint)));
  }
  // The 21st in the window is held back and not remembered ...
  EXPECT_FALSE(guard.admit(21, start + std::chrono::seconds(599)));
  // ... so it leaves once the first send is 600 seconds old.
  EXPECT_TRUE(guard.admit(21, start + std::chrono::seconds(600)));
  // Fingerprint 21 took the place that the first send left. The next place comes free when
  // fingerprint 2, sent at 2 seconds, is 600 seconds old.
  EXPECT_FALSE(guard.admit(22, start + std::chrono::seconds(600)));
}

}  // namespace
}  // namespace zorvik::crash
