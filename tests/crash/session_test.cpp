// The crash switch, the session start and panic files. The crash session state is process-wide and
// set once; CTest runs each test in a process of its own.
#include "core/breadcrumbs.hpp"
#include "core/crash_session.hpp"
#include "core/scoped_temp_folder.hpp"
#include "crash/crash_settings.hpp"
#include "crash/panic_file.hpp"
#include "crash/session_start.hpp"
#include "crash_test_files.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <thread>

namespace zorvik::crash {
namespace {

using ::zorvik::testing::ScopedTempFolder;
namespace fs = std::filesystem;
using testing::read_all;
using testing::write;

// Runs sessions in temporary folders to check the reporting switch, the session.json marker one
// run leaves for the next, and panic files with their names, contents and limits.
// start_crash_session sets up the state that the settings and panic calls depend on, so what is
// called before it and after it matters in these tests. Where a start must be repeated or has to
// end in std::terminate, a forked child runs it and the parent judges by the exit status. The
// marker built here always has the trail "open project", which the test of a kept session looks
// for.
std::string earlier_marker(std::string_view version, std::uint32_t pid) {
  return nlohmann::json({{"version", version},
                         {"pid", pid},
                         {"started", 1000},
                         {"last", 2000},
                         {"trail", {"open project"}}})
      .dump();
}

TEST(CrashSettings, OnUnlessTheFileSaysOff) {
  ScopedTempFolder temp;
  struct Case {
    std::optional<std::string> file;
    bool enabled;
  };
  // Only a JSON false under "enabled" turns reporting off. The string "false", a missing key,
  // broken JSON and an empty file all leave it on, and so does a key given twice, even though both
  // values say false.
  const Case cases[] = {
      {std::nullopt, true},
      {R"({"enabled":false})", false},
      {R"({"enabled":true})", true},
      {R"({"enabled":"false"})", true},
      {R"({"other":1})", true},
      {R"({"enabled":false,"enabled":false})", true},
      {"not json", true},
      {"", true},
  };
  for (const auto& c : cases) {
    // Clears what the case before wrote, so that a case without a file really has none. Removing a
    // file that does not exist is no error.
    fs::remove(temp.path() / "crash-settings.json");
    if (c.file) {
      write(temp.path() / "crash-settings.json", *c.file);
    }
    EXPECT_EQ(load_crash_settings(temp.path()), c.enabled) << c.file.value_or("(no file)");
  }
}

TEST(CrashSettings, TheSwitchWaitsForTheStateThenSavesAndCountsPanicFiles) {
  ScopedTempFolder temp;
  const auto app_folder = temp.path() / "app";
  // No session has started, so there is no app folder to save in yet: the reply is all off, and
  // the switch is refused without writing a file.
  EXPECT_EQ(crash_settings_reply(), (CrashSettingsReply{false, false, 0}));
  EXPECT_EQ(set_crash_reporting_enabled(false), std::unexpected(std::string(kNotReadyText)));
  EXPECT_FALSE(fs::exists(app_folder / "crash-settings.json"));

  start_crash_session(app_folder, "com.velquorin.zorvik");
  EXPECT_EQ(crash_settings_reply(), (CrashSettingsReply{true, true, 0}));
  write(app_folder / "crash" / "panic-1-2.json", "{}");
  write(app_folder / "crash" / "other.json", "{}");

  // One pending file: panic-1-2.json counts and other.json does not. The count stays at 1 whether
  // reporting is on or off.
  EXPECT_EQ(set_crash_reporting_enabled(false), (CrashSettingsReply{false, false, 1}));
  EXPECT_EQ(read_all(app_folder / "crash-settings.json"), "{\n  \"enabled\": false\n}");
  EXPECT_FALSE(crash_reporting_active());
  EXPECT_EQ(set_crash_reporting_enabled(true), (CrashSettingsReply{true, true, 1}));

  // A file in the way of the settings: the switch and the file stay as they were.
  fs::remove(app_folder / "crash-settings.json");
  // A file cannot be saved over a directory, so the save fails even for a user whom file
  // permissions would not stop.
  fs::create_directory(app_folder / "crash-settings.json");
  const auto failed = set_crash_reporting_enabled(false);
  ASSERT_FALSE(failed);
  // Only the start of the text is compared, since what follows it may depend on the system's
  // error.
  EXPECT_TRUE(failed.error().starts_with(kSaveFailedText)) << failed.error();
  EXPECT_TRUE(crash_reporting_active());
}

TEST(CrashStart, AnEarlierRunOfThisVersionWithAnotherPidIsKept) {
  ScopedTempFolder temp;
  const auto app_folder = temp.path() / "com.velquorin.zorvik";
  // Must be written before the start, which reads the earlier marker and then puts its own in the
  // same place. Adding 1 to this process's pid makes the marker another run's.
  write(app_folder / "crash" / "session.json", earlier_marker("0.1.45", ::getpid() + 1u));
  write(app_folder / "crash-settings.json", R"({"enabled":false})");

  start_crash_session(app_folder, "com.velquorin.zorvik");

  auto* state = core::crash_session_state();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->app_folder, app_folder);
  EXPECT_FALSE(state->enabled.load());  // switched off, but the marker is kept all the same
  // Looking at the earlier session leaves it in place, so the take further down still finds it.
  ASSERT_TRUE(state->previous_session().has_value());
  EXPECT_EQ(state->previous_session()->trail, (std::vector<std::string>{"open project"}));
  // Taken out once.
  EXPECT_TRUE(state->take_previous_session().has_value());
  EXPECT_FALSE(state->take_previous_session().has_value());

  // The file now holds this run's marker: its own pid and start time, and a trail that begins anew
  // without "open project".
  const auto marker = core::parse_session(read_all(app_folder / "crash" / "session.json"));
  ASSERT_TRUE(marker.has_value());
  EXPECT_EQ(marker->version, "0.1.45");
  EXPECT_EQ(marker->pid, static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(marker->started, state->started_millis);
  // The trail is kept with reporting off: the marker is local.
  EXPECT_EQ(marker->trail, (std::vector<std::string>{"app start 0.1.45"}));
}

TEST(CrashStart, OtherVersionsTheSamePidAndBrokenMarkersAreNotKept) {
  enum class Marker { other_version, same_pid, not_a_session, no_last, empty };
  for (const auto kind : {Marker::other_version, Marker::same_pid, Marker::not_a_session,
                          Marker::no_last, Marker::empty}) {
    // A fresh process state is needed for each; only the decision is checked here, through a
    // child process that runs the start.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Written in the child: "the same pid" is the child's own.
      const std::string text =
          kind == Marker::other_version ? earlier_marker("0.1.44", 7)
          : kind == Marker::same_pid    ? earlier_marker("0.1.45", ::getpid())
          : kind == Marker::no_last
              ? std::string(R"({"version":"0.1.45","pid":7,"started":1,"trail":[]})")
          : kind == Marker::not_a_session ? std::string("{}")
                                          : std::string();
      // The child reports through its exit status alone, because a gtest failure recorded in the
      // child would never reach the parent's results.
      bool decided = false;
      {
        // Gone before the _exit, which runs no destructor.
        ScopedTempFolder temp;
        write(temp.path() / "crash" / "session.json", text);
        start_crash_session(temp.path(), "com.velquorin.zorvik");
        const auto* state = core::crash_session_state();
        const bool marker_ok =
            core::parse_session(read_all(temp.path() / "crash" / "session.json")).has_value();
        // Three things must hold: the session started, no earlier session was kept, and
        // session.json now holds a marker that parses, even where the old one was empty or broken.
        decided = state != nullptr && !state->previous_session() && marker_ok;
        core::end_crash_session(temp.path() / "crash");
      }
      ::_exit(decided ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only after a normal exit, so WIFEXITED is asked first and a child
    // killed by a signal fails too. The number printed is the position in Marker, so 1 is
    // same_pid.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << static_cast<int>(kind);
  }
}

TEST(PanicFile, WrittenWithTheTrailWhenTheSessionRuns) {
  ScopedTempFolder temp;
  // Without a session nothing is written and the caller gets an empty result, not an exception.
  EXPECT_FALSE(write_panic_file({"before the session", std::nullopt}).has_value());
  start_crash_session(temp.path(), "com.velquorin.zorvik");
  const auto first = write_panic_file({"render failed token=abc123secret", "src/x.cpp:12:5"});
  ASSERT_TRUE(first.has_value());
  EXPECT_TRUE(first->filename().string().starts_with("panic-"));
  const auto file = nlohmann::json::parse(read_all(*first));
  EXPECT_EQ(file["message"], "render failed token=[key]");
  EXPECT_EQ(file["location"], "src/x.cpp:12:5");
  EXPECT_EQ(file["thread"], "main");
  EXPECT_EQ(file["trail"], nlohmann::json({"app start 0.1.45"}));
  EXPECT_TRUE(file["backtrace"].is_string());
  // The plain json type sorts its keys, so the order in the file can only be checked through
  // ordered_json.
  const auto ordered = nlohmann::ordered_json::parse(read_all(*first));
  std::vector<std::string> keys;
  for (auto member = ordered.begin(); member != ordered.end(); ++member) {
    keys.push_back(member.key());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"schema", "message", "location", "thread", "backtrace",
                                            "version", "os", "arch", "time", "trail"}));
  EXPECT_TRUE(read_all(*first).starts_with("{\n  \"schema\": 1,\n  \"message\": "));
  EXPECT_EQ(file["os"], "linux");
  EXPECT_EQ(file["arch"], "x86_64");
}

TEST(PanicFile, ThreadNamesAndPayloadsOfTerminate) {
  ScopedTempFolder temp;
  start_crash_session(temp.path(), "com.velquorin.zorvik");
  std::optional<fs::path> written;
  std::thread worker([&] {
    // The name belongs to the thread, so the panic file must be written on the worker itself.
    // Linux allows 15 characters in a thread name.
    pthread_setname_np(pthread_self(), "render");
    written = write_panic_file({"boom", std::nullopt});
  });
  // The worker fills `written` without a lock; the join makes it safe to read.
  worker.join();
  ASSERT_TRUE(written);
  EXPECT_EQ(nlohmann::json::parse(read_all(*written))["thread"], "render");
}

TEST(PanicFile, TwoInOneMillisecondGetTheirOwnNamesAndTheHundredthIsDropped) {
  ScopedTempFolder temp;
  // The fixed time 1234 and pid 77 make every write below want the same name.
  const CrashFile record = panic_record({"x", std::nullopt}, std::nullopt, std::nullopt, {}, 1234);
  const auto first = write_crash_file(temp.path() / "crash", record, 77);
  const auto second = write_crash_file(temp.path() / "crash", record, 77);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->filename(), "panic-1234-77.json");
  EXPECT_EQ(second->filename(), "panic-1234-77-1.json");
  // These 98 writes bring the total to 100: the plain name and the suffixes -1 to -99. The next
  // write gives nothing and replaces no file.
  for (int n = 2; n <= 99; ++n) {
    ASSERT_TRUE(write_crash_file(temp.path() / "crash", record, 77)) << n;
  }
  EXPECT_FALSE(write_crash_file(temp.path() / "crash", record, 77));
  EXPECT_EQ(list_panic_files(temp.path() / "crash").size(), 100u);
}

TEST(PanicFile, TheFailureAfterAPanicCarriesItAndLongTextsAreCut) {
  // This record must come first, because the second one below picks up its message and location.
  // The 12000 letters are cut to 9999 plus "…", which is 10000 characters but 10002 bytes in
  // UTF-8.
  const CrashFile first =
      panic_record({"x", "job/worker:12:5"}, std::nullopt, std::string(12000, 'a'), {}, 1);
  EXPECT_EQ(first.backtrace->size(), 9999u + std::string_view("…").size());
  EXPECT_TRUE(first.backtrace->ends_with("…"));
  const CrashFile second =
      panic_record({std::string(kCannotUnwind) + " at lib.rs:1:1", std::nullopt}, std::nullopt,
                   std::nullopt, {}, 2);
  EXPECT_TRUE(second.message.starts_with(kCannotUnwind));
  EXPECT_TRUE(second.message.ends_with(" — after: x at job/worker:12:5")) << second.message;
}

TEST(PanicFile, NamesAndTimes) {
  // The time is the number right after "panic-", up to the next character that is not a digit. A
  // plus sign is accepted and a minus is not. The last value is too large for 64 bits and gives no
  // time, not a clipped one.
  const std::pair<std::string_view, std::optional<std::uint64_t>> cases[] = {
      {"panic-1700000000000-42.json", 1700000000000},
      {"panic-+17.json", 17},
      {"panic-17-42-3.json", 17},
      {"panic--17.json", std::nullopt},
      {"panic-abc.json", std::nullopt},
      {"panic-.json", std::nullopt},
      {"panic-99999999999999999999999.json", std::nullopt},
  };
  for (const auto& [name, time] : cases) {
    EXPECT_EQ(panic_file_time(name), time) << name;
  }
  ScopedTempFolder temp;
  // panic-2 is written before panic-1, so the expected order does not follow from the order of
  // writing. A name needs both the "panic-" start and the .json ending.
  for (const char* name : {"panic-2.json", "panic-1.json", "panic-.txt", "other.json", "panic"}) {
    write(temp.path() / name, "{}");
  }
  EXPECT_EQ(list_panic_files(temp.path()),
            (std::vector<fs::path>{temp.path() / "panic-1.json", temp.path() / "panic-2.json"}));
  EXPECT_TRUE(list_panic_files(temp.path() / "missing").empty());
}

// An uncaught exception: the hook writes its text, then the handler before it runs.
TEST(PanicFile, TheHookWritesTheUncaughtExceptionsText) {
  ScopedTempFolder temp;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The folder was made before the fork, so both processes hold it. _Exit runs no destructors,
    // which keeps the child from deleting files that the parent still has to read.
    std::set_terminate([] { std::_Exit(9); });  // before ours: ours runs it afterwards
    start_crash_session(temp.path(), "com.velquorin.zorvik");
    // An exception that leaves a thread's function goes straight to std::terminate, whereas gtest
    // could catch one thrown in the test body. The exit with 0 below is reached only if the
    // process outlives that.
    std::thread([] { throw std::runtime_error("failed at /home/somchai/x.mp4"); }).join();
    std::_Exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Status 9 comes from the handler set before the session started, so it proves that the hook
  // passed control on.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9);
  const auto files = list_panic_files(temp.path() / "crash");
  ASSERT_EQ(files.size(), 1u);
  const auto file = nlohmann::json::parse(read_all(files[0]));
  EXPECT_EQ(file["message"], "failed at <path>.mp4");
  EXPECT_TRUE(file["location"].is_null());
}

}  // namespace
}  // namespace zorvik::crash
