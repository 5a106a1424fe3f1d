// The real `zorvik` executable: its roles on the command line, and the application on a private
// X display from start to a closed window, judged by what it leaves on disk.
#include "app/pick_dialog_parent.hpp"
#include "core/crash_session.hpp"
#include "core/scoped_temp_folder.hpp"
#include "core/subprocess.hpp"
#include "shell/xvfb_display.hpp"
#include "x11_windows.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

namespace zorvik::app {
namespace {

using ::zorvik::testing::ScopedTempFolder;
using ::zorvik::testing::XvfbDisplay;
namespace fs = std::filesystem;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

Outcome run_zorvik(std::vector<std::string> args, std::string input, const fs::path& home,
                   bool with_display = false) {
  core::SubprocessOptions options;
  options.program = ZORVIK_EXECUTABLE_PATH;
  options.args = std::move(args);
  options.stdin_mode = core::StdinMode::data;
  options.stdin_data = std::move(input);
  options.stdout_options = core::OutputOptions::captured();
  options.stderr_options = core::OutputOptions::captured();
  options.environment.set = {{"HOME", home.string()},
                             {"XDG_DATA_HOME", (home / "data").string()},
                             {"XDG_CACHE_HOME", (home / "cache").string()}};
  if (!with_display) {
    options.environment.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
  }
  options.timeout = std::chrono::seconds(60);  // a hang guard only
  auto result = core::run(std::move(options));
  EXPECT_TRUE(result.has_value());
  if (!result)
    return {};
  return {result->exit_code, result->stdout_text, result->stderr_text};
}

TEST(ZorvikRoles, TheDialogChildWithAnUnreadableRequestWritesNothingAndEndsWith2) {
  ScopedTempFolder home;
  for (const char* input : {"", "not json", "{} {}", R"({"multiple":"yes"})", "\xff\xfe{}"}) {
    const auto outcome = run_zorvik({"--pick-dialog"}, input, home.path());
    EXPECT_EQ(outcome.status, 2) << input;
    EXPECT_EQ(outcome.out, "") << input;
    EXPECT_EQ(outcome.err, "") << input;
  }
  // It never starts the application: no data folder, no crash session.
  EXPECT_FALSE(fs::exists(home.path() / "data"));
}

TEST(ZorvikRoles, ADialogThatCannotBeShownCountsAsCancelled) {
  ScopedTempFolder home;
  // "--mcp" after it is only an argument of the dialog child.
  const auto outcome = run_zorvik({"--pick-dialog", "--mcp"}, "{}", home.path());
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "{\"paths\":null}\n");
}

TEST(ZorvikRoles, TheMcpBridgeOpensNoWindowAndStartsNothing) {
  ScopedTempFolder home;
  const auto outcome = run_zorvik({"--mcp", "--pick-dialog"}, "", home.path());
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "");
  EXPECT_FALSE(fs::exists(home.path() / "data"));
}

TEST(ZorvikRoles, NearMissesOfTheSwitchesStartTheApplication) {
  for (const char* argument : {"--pick-dialog=1", "--PICK-DIALOG", "--mcp=1"}) {
    ScopedTempFolder home;
    // Without a display the application stops at the shell, after its crash session started.
    const auto outcome = run_zorvik({argument}, "", home.path());
    EXPECT_NE(outcome.status, 0) << argument;
    EXPECT_NE(outcome.status, 2) << argument;
    EXPECT_EQ(outcome.out, "") << argument;
    EXPECT_EQ(outcome.err, "error while running Zorvik: cannot open the display\n") << argument;
    EXPECT_TRUE(
        fs::exists(home.path() / "data" / "com.velquorin.zorvik" / "crash" / "session.json"))
        << argument;
  }
}

std::optional<core::Session> read_session(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file)
    return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  auto session = core::parse_session(text.str());
  return session ? std::optional(*session) : std::nullopt;
}

// Polls until `done` holds, as a guard against a hang; the state it waits for is another
// process's, seen only through its files and windows.
template <typename Condition>
bool eventually(Condition done, std::chrono::seconds limit = std::chrono::seconds(90)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

TEST(ZorvikApplication, StartsShowsThePageAndEndsCleanlyWhenTheWindowCloses) {
  XvfbDisplay x;
  ScopedTempFolder home;
  const auto marker = home.path() / "data" / "com.velquorin.zorvik" / "crash" / "session.json";

  core::SubprocessOptions options;
  options.program = ZORVIK_EXECUTABLE_PATH;
  options.stderr_options = core::OutputOptions::captured();
  options.environment.set = {{"HOME", home.path().string()},
                             {"XDG_DATA_HOME", (home.path() / "data").string()},
                             {"XDG_CACHE_HOME", (home.path() / "cache").string()},
                             {"XDG_CONFIG_HOME", (home.path() / "config").string()}};
  auto app = core::Subprocess::start(std::move(options));
  ASSERT_TRUE(app.has_value()) << app.error().message();

  // The marker of this run: the version, the process and the start breadcrumb first; then the
  // embedded page has loaded in the window.
  ASSERT_TRUE(eventually([&] {
    const auto session = read_session(marker);
    return session && session->trail.size() >= 2;
  })) << "the page never loaded";
  const auto session = read_session(marker);
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->version, "0.1.45");
  EXPECT_EQ(session->pid, static_cast<std::uint32_t>(app->pid()));
  EXPECT_EQ(session->trail.front(), "app start 0.1.45");
  EXPECT_EQ(session->trail[1], "page loaded");

  std::optional<::zorvik::testing::TopLevelWindow> window;
  ASSERT_TRUE(eventually([&] {
    window = ::zorvik::testing::find_window_of(x.display(), app->pid());
    return window.has_value();
  }));
  EXPECT_EQ(window->title, "Zorvik");
  // 1360x860 fits the 1920x1080 screen: the window keeps its configured size.
  EXPECT_EQ(window->width, 1360);
  EXPECT_EQ(window->height, 860);

  ASSERT_TRUE(::zorvik::testing::request_close(x.display(), window->id));
  // A hang guard only: the exit handling waits at most 3 seconds for analytics.
  ASSERT_TRUE(app->wait_for(std::chrono::seconds(60))) << "the application did not end";
  const auto& result = app->wait();
  EXPECT_EQ(result.exit_code, 0) << result.stderr_text;
  EXPECT_FALSE(fs::exists(marker));
}

}  // namespace
}  // namespace zorvik::app

namespace zorvik::app {
namespace {

// xdotool with a hang guard; answers its standard output.
std::string xdotool(std::vector<std::string> args) {
  core::SubprocessOptions options;
  options.program = "xdotool";
  options.args = std::move(args);
  options.stdout_options = core::OutputOptions::captured();
  options.timeout = std::chrono::seconds(60);  // a hang guard only
  const auto result = core::run(std::move(options));
  EXPECT_TRUE(result && result->success()) << (result ? result->exit_code : -1);
  return result ? result->stdout_text : std::string();
}

TEST(ZorvikFileDialog, TheRealChooserReturnsTheTypedPath) {
  ScopedTempFolder home;
  const fs::path proposed = home.path() / "proposed.txt";
  const fs::path typed = home.path() / "typed name.txt";
  auto display = std::make_unique<XvfbDisplay>();
  // The child inherits these: its own folders, and GTK's own chooser rather than a portal.
  ::setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
  ::setenv("GTK_USE_PORTAL", "0", 1);
  PickOptions options;
  options.kind = "save";
  options.title = "Zorvik chooser under test";
  options.default_path = proposed.string();
  auto run = std::async(std::launch::async,
                        [&] { return run_dialog_child(ZORVIK_EXECUTABLE_PATH, options); });

  std::string window =
      xdotool({"search", "--sync", "--onlyvisible", "--name", "Zorvik chooser under test"});
  window = window.substr(0, window.find('\n'));
  xdotool({"windowfocus", "--sync", window});
  xdotool({"key", "--clearmodifiers", "ctrl+a"});
  xdotool({"type", "--delay", "1", typed.string()});
  xdotool({"key", "Return"});
  if (::testing::Test::HasFailure()) {
    display.reset();  // the child ends with its display
  }

  const PickRun picked = run.get();
  ASSERT_TRUE(picked.has_value()) << picked.error();
  EXPECT_EQ(*picked, std::vector<std::string>{typed.string()});
}

}  // namespace
}  // namespace zorvik::app
