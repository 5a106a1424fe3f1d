// Fatal signals end to end: a real crash of the probe (a stand-in for the application) is written
// by its reporter child and sent by the next start's collector; a killed run is told once as an
// unclean exit. The crash session state is process-wide; CTest runs each test alone.
#include "core/clock.hpp"
#include "core/crash_session.hpp"
#include "core/scoped_temp_folder.hpp"
#include "core/subprocess.hpp"
#include "crash/collector_client.hpp"
#include "crash/crash_collector.hpp"
#include "crash/panic_file.hpp"
#include "crash/session_start.hpp"
#include "crash_test_files.hpp"
#include "fakes/error_collector/fake_error_collector.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <future>
#include <mutex>
#include <string>

namespace zorvik::crash {
namespace {

using nlohmann::json;
using ::zorvik::testing::ScopedTempFolder;
namespace fs = std::filesystem;
using testing::read_all;

class NativeCrashTest : public ::testing::Test {
 protected:
  NativeCrashTest() : collector_(collector_base_url(), collector_api_key()) {
    ::setenv("XDG_DATA_HOME", temp_.path().c_str(), 1);
  }

  fs::path app_folder() const { return temp_.path() / "com.velquorin.zorvik"; }

  core::SubprocessOptions probe(std::string action) const {
    core::SubprocessOptions options;
    options.program = ZORVIK_CRASH_PROBE_PATH;
    options.args = {std::move(action)};
    options.environment.set = {{"XDG_DATA_HOME", temp_.path().string()}};
    options.stderr_options = core::OutputOptions::captured();
    return options;
  }

  // The next start, in this process: the session, then the collector.
  void next_start() {
    start_crash_session(app_folder(), "com.velquorin.zorvik");
    fakes::ScopedTestRouting routing(collector_.server());
    collect_crash_reports(default_collector_sources(app_folder() / "crash"),
                          core::unix_millis_now());
  }

  ScopedTempFolder temp_;
  fakes::FakeErrorCollector collector_;
};

TEST_F(NativeCrashTest, ARealSegfaultIsWrittenByTheReporterAndSentAtTheNextStart) {
  const auto run = core::run(probe("segv"));
  ASSERT_TRUE(run);
  ASSERT_EQ(run->term_signal, SIGSEGV) << run->exit_code << " " << run->stderr_text;

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(app_folder() / "crash" / "minidumps")) {
    files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1u);
  const json file = json::parse(read_all(files[0]));
  EXPECT_EQ(file["signal"], "SIGSEGV");
  EXPECT_EQ(file["code"], "SEGV_MAPERR");
  EXPECT_EQ(file["address"], "0x0");
  EXPECT_EQ(file["module"], "zorvik-crash-probe");
  EXPECT_EQ(file["frames"][0], "zorvik-crash-probe+" + file["offset"].get<std::string>());
  EXPECT_GE(file["frames"].size(), 2u);
  EXPECT_EQ(file["thread"], "zorvik-crash-pr");
  EXPECT_EQ(file["trail"], json({"app start 0.1.45", "about to fault"}));
  EXPECT_TRUE(list_panic_files(app_folder() / "crash").empty());

  next_start();
  const auto events = collector_.events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["source"], "unclean-exit");
  EXPECT_EQ(events[0]["message"], "App closed unexpectedly after \"about to fault\"");
  EXPECT_EQ(events[1]["source"], "linux-crash");
  EXPECT_TRUE(events[1]["message"].get<std::string>().starts_with(
      "Linux crash: SIGSEGV in zorvik-crash-probe (SEGV_MAPERR) +0x"));
  EXPECT_EQ(events[1]["tags"], json({"linux", "linux-crash", "native-crash"}));
  EXPECT_FALSE(fs::exists(files[0]));
  EXPECT_GT(read_native_seen(app_folder() / "crash"), 0u);
}

// SIGSEGV sent by another process: no instruction faulted, so there is no address to tell.
TEST_F(NativeCrashTest, ASignalSentByAnotherProcessHasNoFaultingAddress) {
  auto options = probe("watched");
  options.stdin_mode = core::StdinMode::pipe;
  std::promise<void> ready;
  options.stdout_options = core::OutputOptions::lines([&ready](std::string_view line) {
    if (line == "ready") {
      ready.set_value();
    }
  });
  auto child = core::Subprocess::start(std::move(options));
  ASSERT_TRUE(child);
  ready.get_future().wait();
  ASSERT_EQ(::kill(child->pid(), SIGSEGV), 0);
  EXPECT_EQ(child->wait().term_signal, SIGSEGV);

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(app_folder() / "crash" / "minidumps")) {
    files.push_back(entry.path());
  }
  ASSERT_EQ(files.size(), 1u);
  const json file = json::parse(read_all(files[0]));
  EXPECT_EQ(file["signal"], "SIGSEGV");
  EXPECT_EQ(file["code"], "SI_USER");
  EXPECT_TRUE(!file.contains("address") || file["address"].is_null()) << file.dump();
}

// Killed at once, before its reporter has connected: nothing of the reporter's is left behind.
TEST_F(NativeCrashTest, AKilledRunIsReportedOnceAsAnUncleanExit) {
  auto options = probe("hold");
  const fs::path scratch = temp_.path() / "scratch";
  fs::create_directories(scratch);
  options.environment.set.emplace_back("TMPDIR", scratch.string());
  options.environment.set.emplace_back("XDG_RUNTIME_DIR", scratch.string());
  options.stdin_mode = core::StdinMode::pipe;
  std::promise<void> ready;
  options.stdout_options = core::OutputOptions::lines([&ready](std::string_view line) {
    if (line == "ready") {
      ready.set_value();
    }
  });
  auto child = core::Subprocess::start(std::move(options));
  ASSERT_TRUE(child);
  ready.get_future().wait();
  child->kill_group(core::KillMode::immediate);
  EXPECT_EQ(child->wait().term_signal, SIGKILL);
  EXPECT_FALSE(fs::exists(app_folder() / "crash" / "minidumps"));
  EXPECT_TRUE(fs::is_empty(scratch));

  next_start();
  collect_crash_reports(default_collector_sources(app_folder() / "crash"), core::unix_millis_now());
  const auto events = collector_.events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0]["source"], "unclean-exit");
  EXPECT_EQ(events[0]["message"], "App closed unexpectedly after \"app start 0.1.45\"");
}

// The lines a probe prints, for a test to wait on the next one.
class ProbeLines {
 public:
  core::OutputOptions output() {
    return core::OutputOptions::lines([this](std::string_view line) {
      {
        std::lock_guard lock(mutex_);
        lines_.emplace_back(line);
      }
      changed_.notify_all();
    });
  }
  // The next line; "" when the probe printed none for a minute (it is stuck or gone).
  std::string next() {
    std::unique_lock lock(mutex_);
    if (!changed_.wait_for(lock, std::chrono::minutes(1), [&] { return !lines_.empty(); })) {
      return "";
    }
    std::string line = std::move(lines_.front());
    lines_.pop_front();
    return line;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> lines_;
};

pid_t child_in(const std::string& line) {
  return line.starts_with("child ") ? std::stoi(line.substr(6)) : 0;
}

// A reporter child that dies while the application runs is reaped and started once more, with
// the trail so far, so the next fatal crash is still written; one that dies again is gone for
// the run, and the settings say reporting is not active.
TEST_F(NativeCrashTest, AReporterChildThatDiesIsStartedOnceMoreThenReportedGone) {
  {
    ProbeLines lines;
    auto options = probe("reporter");
    options.stdin_mode = core::StdinMode::pipe;
    options.stdout_options = lines.output();
    auto run = core::Subprocess::start(std::move(options));
    ASSERT_TRUE(run);
    const pid_t first = child_in(lines.next());
    ASSERT_GT(first, 0);
    ASSERT_EQ(::kill(first, SIGSEGV), 0);
    ASSERT_TRUE(run->write_stdin("next " + std::to_string(first) + "\n"));
    const pid_t second = child_in(lines.next());
    ASSERT_GT(second, 0);
    EXPECT_NE(second, first);
    EXPECT_EQ(lines.next(), R"(settings {"enabled":true,"active":true,"pending":0})");
    EXPECT_TRUE(::kill(first, 0) != 0 && errno == ESRCH) << "the dead child was reaped";
    ASSERT_TRUE(run->write_stdin("segv\n"));
    EXPECT_EQ(run->wait().term_signal, SIGSEGV);

    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(app_folder() / "crash" / "minidumps")) {
      files.push_back(entry.path());
    }
    ASSERT_EQ(files.size(), 1u);
    const json file = json::parse(read_all(files[0]));
    EXPECT_EQ(file["signal"], "SIGSEGV");
    EXPECT_EQ(file["trail"], json({"app start 0.1.45", "about to fault"}));
  }

  ProbeLines lines;
  auto options = probe("reporter");
  options.stdin_mode = core::StdinMode::pipe;
  options.stdout_options = lines.output();
  auto run = core::Subprocess::start(std::move(options));
  ASSERT_TRUE(run);
  pid_t child = child_in(lines.next());
  for (int death = 1; death <= 2; ++death) {
    ASSERT_GT(child, 0) << death;
    ASSERT_EQ(::kill(child, SIGSEGV), 0);
    ASSERT_TRUE(run->write_stdin("next " + std::to_string(child) + "\n"));
    const std::string after = lines.next();
    const std::string settings = lines.next();
    child = child_in(after);
    if (death == 2) {
      EXPECT_EQ(after, "none");
      EXPECT_EQ(settings, R"(settings {"enabled":true,"active":false,"pending":0})");
    }
  }
  run->close_stdin();
  EXPECT_EQ(run->wait().exit_code, 0);
}

// Turned on at a launch that began with reporting off: the program's own reports go out at once,
// but no reporter child watches for fatal signals until the next launch, and the settings say so.
TEST_F(NativeCrashTest, TurningReportingOnTakesFullEffectAtTheNextLaunch) {
  fs::create_directories(app_folder());
  std::ofstream(app_folder() / "crash-settings.json") << R"({"enabled": false})";
  auto options = probe("switch-on");
  options.stdout_options = core::OutputOptions::captured();
  const auto run = core::run(std::move(options));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->exit_code, 0) << run->stderr_text;
  EXPECT_EQ(run->stdout_text, R"({"enabled":false,"active":false,"pending":0})"
                              "\n"
                              R"({"enabled":true,"active":false,"pending":0})"
                              "\n");
}

// An uncaught exception leaves a panic file, and the abort that follows is not a second report.
TEST_F(NativeCrashTest, AnEscapedExceptionIsAPanicAndNotANativeCrash) {
  const auto run = core::run(probe("terminate"));
  ASSERT_TRUE(run);
  EXPECT_EQ(run->term_signal, SIGABRT) << run->stderr_text;
  const auto panics = list_panic_files(app_folder() / "crash");
  ASSERT_EQ(panics.size(), 1u);
  EXPECT_EQ(json::parse(read_all(panics[0]))["message"], "escaped");
  EXPECT_FALSE(fs::exists(app_folder() / "crash" / "minidumps"));
}

}  // namespace
}  // namespace zorvik::crash
