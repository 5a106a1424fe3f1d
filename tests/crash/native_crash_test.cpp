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

#include <csignal>
#include <cstdlib>
#include <future>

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
