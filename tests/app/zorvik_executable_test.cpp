// The real `zorvik` executable: its roles on the command line, and the application on a private
// X display from start to a closed window, judged by what it leaves on disk.
#include "app/pick_dialog_parent.hpp"
#include "core/crash_session.hpp"
#include "core/scoped_temp_folder.hpp"
#include "core/subprocess.hpp"
#include "shell/xvfb_display.hpp"
#include "x11_windows.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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
    EXPECT_EQ(outcome.err,
              "error while running Zorvik: cannot open the display (neither DISPLAY nor "
              "WAYLAND_DISPLAY is set)\n")
        << argument;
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

// Runs the real chooser of `options` in the dialog child on a display of its own, with GTK's own
// chooser rather than a portal and folders inside `home`; once its window shows, `select_all`
// keys the field, `typed` is typed `delay_ms` apart and Enter pressed. The child's answer.
PickRun choose_by_keyboard(const fs::path& home, const PickOptions& options,
                           const std::string& select_all, const fs::path& typed, int delay_ms) {
  auto display = std::make_unique<XvfbDisplay>();
  ::setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
  ::setenv("GTK_USE_PORTAL", "0", 1);
  auto run = std::async(std::launch::async,
                        [&] { return run_dialog_child(ZORVIK_EXECUTABLE_PATH, options); });

  std::string window = xdotool({"search", "--sync", "--onlyvisible", "--name", *options.title});
  window = window.substr(0, window.find('\n'));
  xdotool({"windowfocus", "--sync", window});
  xdotool({"key", "--clearmodifiers", select_all});
  xdotool({"type", "--delay", std::to_string(delay_ms), typed.string()});
  xdotool({"key", "Return"});
  if (::testing::Test::HasFailure()) {
    display.reset();  // the child ends with its display
  }
  return run.get();
}

TEST(ZorvikFileDialog, TheRealChooserReturnsTheTypedPath) {
  ScopedTempFolder home;
  const fs::path typed = home.path() / "typed name.txt";
  PickOptions options;
  options.kind = "save";
  options.title = "Zorvik chooser under test";
  options.default_path = (home.path() / "proposed.txt").string();

  const PickRun picked = choose_by_keyboard(home.path(), options, "ctrl+a", typed, 1);
  ASSERT_TRUE(picked.has_value()) << picked.error();
  EXPECT_EQ(*picked, std::vector<std::string>{typed.string()});
}

// A folder chooser (the CapCut drafts folder's) starts in the folder it is given, not in GTK's
// "Recent", where a path typed into the location bar is never taken: there Enter selected nothing
// and "Open" stayed greyed. The typed folder is another than the one it starts in.
TEST(ZorvikFileDialog, AFolderTypedIntoTheLocationBarIsChosenWithEnter) {
  ScopedTempFolder home;
  const fs::path start = home.path() / "drafts";
  const fs::path typed = home.path() / "Chosen drafts";
  fs::create_directories(start);
  fs::create_directories(typed);
  PickOptions options;
  options.kind = "open";
  options.directory = true;
  options.title = "Zorvik folder chooser under test";
  options.default_path = start.string();

  // ctrl+L opens the location bar with the focus in it; the path is typed slowly enough for the
  // bar's completion to keep up with each key.
  const PickRun picked = choose_by_keyboard(home.path(), options, "ctrl+l", typed, 40);
  ASSERT_TRUE(picked.has_value()) << picked.error();
  EXPECT_EQ(*picked, std::vector<std::string>{typed.string()});
}

}  // namespace
}  // namespace zorvik::app

namespace zorvik::app {
namespace {

// A D-Bus session bus of the test's own, in a folder of its own; it ends with the object.
class PrivateBus {
 public:
  explicit PrivateBus(const fs::path& folder) {
    core::SubprocessOptions options;
    options.program = "dbus-daemon";
    options.args = {"--session", "--nofork", "--print-address=1",
                    "--address=unix:path=" + (folder / "bus").string()};
    auto address = std::make_shared<std::promise<std::string>>();
    options.stdout_options =
        core::OutputOptions::lines([address, known = false](std::string_view line) mutable {
          if (!known) {
            known = true;
            address->set_value(std::string(line));
          }
        });
    auto future = address->get_future();
    auto started = core::Subprocess::start(std::move(options));
    if (!started) {
      ADD_FAILURE() << "dbus-daemon did not start: " << started.error().message();
      return;
    }
    bus_.emplace(std::move(*started));
    // A hang guard only: the bus prints its address as soon as it listens.
    if (future.wait_for(std::chrono::seconds(30)) == std::future_status::ready) {
      address_ = future.get();
    }
  }
  ~PrivateBus() {
    if (bus_) {
      bus_->kill_group(core::KillMode::immediate);
      bus_->wait();
    }
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }

 private:
  std::optional<core::Subprocess> bus_;
  std::string address_;
};

core::SubprocessOptions zorvik_options(const fs::path& home, const std::string& bus,
                                       std::vector<std::string> args = {}) {
  core::SubprocessOptions options;
  options.program = ZORVIK_EXECUTABLE_PATH;
  options.args = std::move(args);
  options.stdin_mode = core::StdinMode::data;
  options.stdout_options = core::OutputOptions::captured();
  options.stderr_options = core::OutputOptions::captured();
  options.environment.set = {{"HOME", home.string()},
                             {"XDG_DATA_HOME", (home / "data").string()},
                             {"XDG_CACHE_HOME", (home / "cache").string()},
                             {"XDG_CONFIG_HOME", (home / "config").string()},
                             {"DBUS_SESSION_BUS_ADDRESS", bus},
                             // No accessibility bus: nothing but the app on the test's bus.
                             {"NO_AT_BRIDGE", "1"}};
  options.timeout = std::chrono::minutes(5);  // a hang guard only
  return options;
}

// A first run whose page has loaded and whose window is up.
struct FirstRun {
  core::Subprocess process;
  ::zorvik::testing::TopLevelWindow window;
};

std::optional<FirstRun> start_first_run(const XvfbDisplay& x, const fs::path& home,
                                        const std::string& bus) {
  auto app = core::Subprocess::start(zorvik_options(home, bus));
  EXPECT_TRUE(app.has_value()) << (app ? "" : app.error().message());
  if (!app)
    return std::nullopt;
  const auto marker = home / "data" / "com.velquorin.zorvik" / "crash" / "session.json";
  std::optional<::zorvik::testing::TopLevelWindow> window;
  const bool up = eventually([&] {
    const auto session = read_session(marker);
    window = ::zorvik::testing::find_window_of(x.display(), app->pid());
    return window && session && session->trail.size() >= 2;
  });
  EXPECT_TRUE(up) << "the first run never showed its page";
  if (!up)
    return std::nullopt;
  return FirstRun{std::move(*app), *window};
}

void close_run(const XvfbDisplay& x, FirstRun& run) {
  EXPECT_TRUE(::zorvik::testing::request_close(x.display(), run.window.id));
  ASSERT_TRUE(run.process.wait_for(std::chrono::seconds(60))) << "the run did not end";
  EXPECT_EQ(run.process.wait().exit_code, 0) << run.process.wait().stderr_text;
}

std::size_t count_in_trail(const fs::path& home, std::string_view line) {
  const auto session =
      read_session(home / "data" / "com.velquorin.zorvik" / "crash" / "session.json");
  return session ? static_cast<std::size_t>(
                       std::count(session->trail.begin(), session->trail.end(), std::string(line)))
                 : 0;
}

// One run per data folder on the session bus: a second start on the folder hands over (it ends
// at once with 0 and the first run's window comes to the front, with the keyboard); a start on
// another folder is a run of its own.
TEST(ZorvikSingleInstance, ASecondStartRaisesTheFirstWindowAndEnds) {
  XvfbDisplay x;
  ScopedTempFolder home;
  ScopedTempFolder other_home;
  // The session the tests run in (it has the keyring the app's start asks for; a bus without
  // one keeps the app waiting on the Secret Service), else one of the test's own. Either way
  // the ids are the test's own: they name its temporary data folders.
  std::optional<PrivateBus> own_bus;
  std::string bus_address;
  if (const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS"); session && *session) {
    bus_address = session;
  } else {
    bus_address = own_bus.emplace(home.path()).address();
  }
  ASSERT_FALSE(bus_address.empty());

  auto first = start_first_run(x, home.path(), bus_address);
  ASSERT_TRUE(first.has_value());
  const auto session_before =
      read_session(home.path() / "data" / "com.velquorin.zorvik" / "crash" / "session.json");
  ASSERT_TRUE(session_before.has_value());

  ::zorvik::testing::CoveringWindow cover(x.display());
  ASSERT_TRUE(::zorvik::testing::is_topmost(x.display(), cover.id()));

  auto second = core::run(zorvik_options(home.path(), bus_address));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->exit_code, 0) << second->stderr_text;
  EXPECT_EQ(second->stdout_text, "");
  EXPECT_NE(second->stderr_text.find("already open on this data folder"), std::string::npos)
      << second->stderr_text;
  EXPECT_TRUE(eventually([&] {
    return ::zorvik::testing::is_topmost(x.display(), first->window.id) &&
           ::zorvik::testing::has_input_focus(x.display(), first->window.id);
  })) << "the first window was not raised";
  if (::testing::Test::HasFailure()) {
    first->process.kill_group(core::KillMode::immediate);
    ADD_FAILURE() << "the first run said: " << first->process.wait().stderr_text;
    return;
  }
  EXPECT_EQ(count_in_trail(home.path(), "window raised for another start"), 1u);
  // The second start touched nothing of the first run's: its crash marker is the first's.
  const auto session_after =
      read_session(home.path() / "data" / "com.velquorin.zorvik" / "crash" / "session.json");
  ASSERT_TRUE(session_after.has_value());
  EXPECT_EQ(session_after->pid, session_before->pid);

  // Another data folder on the same bus: a window of its own.
  auto third = start_first_run(x, other_home.path(), bus_address);
  ASSERT_TRUE(third.has_value());
  EXPECT_NE(third->window.id, first->window.id);
  close_run(x, *third);
  EXPECT_EQ(count_in_trail(home.path(), "window raised for another start"), 1u);

  close_run(x, *first);
}

// Without a session bus, the data folder's lock refuses a second run; the dialog child and the
// MCP bridge, which never take it, work beside the run as always.
TEST(ZorvikSingleInstance, WithoutASessionBusTheFoldersLockRefusesASecondRun) {
  XvfbDisplay x;
  ScopedTempFolder home;
  const std::string no_bus = "unix:path=" + (home.path() / "no-bus-here").string();

  auto first = start_first_run(x, home.path(), no_bus);
  ASSERT_TRUE(first.has_value());

  auto second = core::run(zorvik_options(home.path(), no_bus));
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->exit_code, EXIT_FAILURE);
  EXPECT_EQ(second->stderr_text,
            "error while running Zorvik: another Zorvik is running on the data folder " +
                (home.path() / "data" / "com.velquorin.zorvik").string() + "\n");
  const auto session =
      read_session(home.path() / "data" / "com.velquorin.zorvik" / "crash" / "session.json");
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->pid, static_cast<std::uint32_t>(first->process.pid()));

  auto mcp = core::run(zorvik_options(home.path(), no_bus, {"--mcp"}));
  ASSERT_TRUE(mcp.has_value());
  EXPECT_EQ(mcp->exit_code, 0);
  auto dialog_options = zorvik_options(home.path(), no_bus, {"--pick-dialog"});
  dialog_options.stdin_data = "not json";
  auto dialog = core::run(std::move(dialog_options));
  ASSERT_TRUE(dialog.has_value());
  EXPECT_EQ(dialog->exit_code, 2);

  close_run(x, *first);
  // The lock went with the first run: the folder takes a new one.
  auto again = start_first_run(x, home.path(), no_bus);
  ASSERT_TRUE(again.has_value());
  close_run(x, *again);
}

}  // namespace
}  // namespace zorvik::app
