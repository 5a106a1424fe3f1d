// The shell in a real window on a private X display: the embedded front end loads under its
// policy with the internals object, and the page's calls travel the real bridge to the real
// command table (with two test-only commands beside it), callbacks, channels, events and the
// asset scheme included. The test drives the page by running scripts in it through the App.
#include "app/app_context.hpp"
#include "commands/register_all.hpp"
#include "core/asset_scope.hpp"
#include "core/scoped_temp_folder.hpp"
#include "core/subprocess.hpp"
#include "main/command_bridge.hpp"
#include "page_run.hpp"
#include "shell/context_menu.hpp"
#include "shell/shell.hpp"
#include "shell/window_home.hpp"
#include "shell/xvfb_display.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::shell {
namespace {

using ::zorvik::testing::ScopedTempFolder;
using ::zorvik::testing::use_window_test_home;
using ::zorvik::testing::XvfbDisplay;

struct CloseRun {
  // "saved" marks sent by the page and "closed" when the main window went, in order.
  std::vector<std::string> order;
  std::optional<std::string> setup_error;
  int code = -1;
};

// Loads the start page, runs `setup` in it, then asks the main window to close: once, or a
// second time 200 ms later. The run ends when the window has closed; the guard ends a hang
// with code 3.
CloseRun close_window(const std::string& setup, int requests, std::chrono::milliseconds limit,
                      std::chrono::seconds guard = std::chrono::seconds(60)) {
  auto table = std::make_shared<commands::CommandRegistry>();
  commands::register_all_commands(*table);
  auto commands_handler = main::command_table_handler(table);

  CloseRun run;
  Builder builder;
  builder.plugin(Plugin::dialog).invoke_handler([&run, commands_handler](IpcCall call) {
    if (call.name == "test_mark") {
      run.order.push_back(nlohmann::json::parse(call.body).at("text").get<std::string>());
      call.reply(true, "null");
      return;
    }
    commands_handler(std::move(call));
  });
  auto config = app::build_app_context().shell;
  config.page_save_limit = limit;
  auto built = builder.build(std::move(config));
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error());
  if (!built) {
    return run;
  }
  App& app = **built;

  struct Poll {
    App* app;
    CloseRun* run;
    std::string setup;
    int requests;
    bool started = false;
  } poll{&app, &run, setup, requests};
  const auto tick = [](gpointer data) -> gboolean {
    auto* state = static_cast<Poll*>(data);
    if (state->started) {
      return G_SOURCE_REMOVE;
    }
    state->app->evaluate_in_page(
        "return document.readyState === 'complete' && "
        "document.querySelector('[data-backend]') !== null;",
        [state](std::expected<std::string, std::string> ready) {
          if (state->started || !ready || *ready != "true") {
            return;
          }
          state->started = true;
          state->app->evaluate_in_page(
              state->setup, [state](std::expected<std::string, std::string> result) {
                if (!result) {
                  state->run->setup_error = result.error();
                  state->app->exit(4);
                  return;
                }
                state->app->window("main")->close();
                if (state->requests > 1) {
                  g_timeout_add(
                      200,
                      [](gpointer target) -> gboolean {
                        if (auto* window = static_cast<App*>(target)->window("main")) {
                          window->close();
                        }
                        return G_SOURCE_REMOVE;
                      },
                      state->app);
                }
              });
        });
    return G_SOURCE_CONTINUE;
  };
  g_timeout_add(100, tick, &poll);
  const guint hang_guard = g_timeout_add_seconds(
      static_cast<guint>(guard.count()),
      [](gpointer data) -> gboolean {
        static_cast<App*>(data)->exit(3);
        return G_SOURCE_REMOVE;
      },
      &app);
  run.code = app.run([&run](const RunEvent& event) {
    if (event.kind == RunEventKind::window_destroyed) {
      run.order.push_back("closed");
    }
  });
  g_source_remove(hang_guard);
  return run;
}

class ShellWindow : public ::testing::Test {
 protected:
  void SetUp() override { use_window_test_home(home_.path()); }

  ScopedTempFolder home_;
  XvfbDisplay display_;
};

TEST_F(ShellWindow, ThePageTalksToTheBackEndThroughTheBridge) {
  const PageRun run = run_in_page(R"JS(
    const I = window.__ZORVIK_INTERNALS__;
    const out = {};
    out.backend = document.querySelector('[data-backend]').dataset.backend;
    out.secure = window.isSecureContext && typeof crypto.randomUUID === 'function';
    out.labels = I.metadata.currentWebview.label + '/' + I.metadata.currentWindow.label;
    out.cancel = await I.invoke('media_cancel', { jobId: 'job-none' });
    const failure = async (cmd, args) => {
      try { await I.invoke(cmd, args); return 'resolved'; } catch (error) { return error; }
    };
    out.notFound = await failure('no_such_command', {});
    out.badArgs = await failure('media_cancel', {});
    out.version = await I.invoke('plugin:app|version', {});
    out.notAllowed = await failure('plugin:window|set_title', { title: 'x' });
    out.outOfScope = await failure('plugin:opener|open_url', { url: 'http://example.com/' });

    const progress = [];
    const onProgress = I.transformCallback((event) => progress.push(event), false);
    out.eventId = await I.invoke('plugin:event|listen',
        { event: 'media://progress', target: { kind: 'Any' }, handler: onProgress });
    const deliveries = [];
    const onChannel = I.transformCallback((delivery) => deliveries.push(delivery), false);
    out.stream = await I.invoke('test_stream', { onEvent: '__CHANNEL__:' + onChannel });
    out.deliveries = deliveries;
    out.progress = progress;
    await I.invoke('plugin:event|unlisten', { event: 'media://progress', eventId: out.eventId });
    out.raw = await I.invoke('test_raw', new Uint8Array([1, 2, 3, 4]),
        { headers: { 'x-card-session': 'card-7', 'x-card-repeat': '2' } });

    // The policy came with the page: no connection but the IPC scheme.
    out.blocked = await new Promise((resolve) => {
      document.addEventListener('securitypolicyviolation',
          (event) => resolve(event.effectiveDirective), { once: true });
      fetch('http://127.0.0.1:9/').catch(() => {});
    });
    return out;
  )JS");
  ASSERT_TRUE(run.result.has_value()) << "the page never answered";
  ASSERT_TRUE(run.result->has_value()) << run.result->error();
  const auto out = nlohmann::json::parse(**run.result);
  EXPECT_TRUE(run.setup_ran);

  EXPECT_EQ(out["backend"], "shell");
  EXPECT_EQ(out["secure"], true);
  EXPECT_EQ(out["labels"], "main/main");
  EXPECT_EQ(out["cancel"], false);
  EXPECT_EQ(out["notFound"], "Command no_such_command not found");
  EXPECT_EQ(out["badArgs"],
            "invalid args `jobId` for command `media_cancel`: command media_cancel missing "
            "required key jobId");
  EXPECT_EQ(out["version"], "0.1.45");
  EXPECT_EQ(out["notAllowed"], "plugin:window|set_title not allowed");
  EXPECT_EQ(out["outOfScope"], "Not allowed to open url http://example.com/");

  // Every channel message, in order, then the end marker, all before the answer.
  EXPECT_EQ(out["stream"], nlohmann::json({{"sent", 5}}));
  ASSERT_EQ(out["deliveries"].size(), 6u) << out["deliveries"].dump();
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(out["deliveries"][i], nlohmann::json({{"index", i}, {"message", {{"n", i}}}}));
  }
  EXPECT_EQ(out["deliveries"][5], nlohmann::json({{"end", 4}}));
  ASSERT_EQ(out["progress"].size(), 1u);
  EXPECT_EQ(out["progress"][0]["event"], "media://progress");
  EXPECT_EQ(out["progress"][0]["id"], out["eventId"]);
  EXPECT_EQ(out["progress"][0]["payload"],
            nlohmann::json::parse(R"({"jobId":"job-1","phase":"probe","pct":12.5})"));

  EXPECT_EQ(out["raw"],
            nlohmann::json::parse(R"({"raw":true,"bytes":4,"session":"card-7","repeat":"2"})"));
  EXPECT_EQ(out["blocked"], "connect-src");

  // The run events: ready, the window's end, the request to exit and the exit.
  EXPECT_EQ(run.events.front(), RunEventKind::ready);
  EXPECT_EQ(run.events.back(), RunEventKind::exit);
}

// What the page keeps (local storage) and WebKit's caches go to the application's own folders,
// never to folders named after the program.
TEST_F(ShellWindow, ThePagesStorageLivesInTheAppsFolders) {
  const PageRun run = run_in_page(R"JS(
    localStorage.setItem('zorvik.probe', 'kept');
    return localStorage.getItem('zorvik.probe');
  )JS");
  ASSERT_TRUE(run.result.has_value()) << "the page never answered";
  ASSERT_TRUE(run.result->has_value()) << run.result->error();
  EXPECT_EQ(**run.result, "\"kept\"");

  const auto identifier = app::build_app_context().shell.identifier;
  const auto data = home_.path() / "XDG_DATA_HOME" / identifier;
  const auto cache = home_.path() / "XDG_CACHE_HOME" / identifier;
  // WebKit names its default folders after the program.
  const std::string program = g_get_prgname();
  EXPECT_FALSE(std::filesystem::exists(home_.path() / "XDG_DATA_HOME" / program));
  EXPECT_FALSE(std::filesystem::exists(home_.path() / "XDG_CACHE_HOME" / program));
  std::vector<std::string> stored;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(data / "localstorage", error)) {
    stored.push_back(entry.path().filename().string());
  }
  EXPECT_FALSE(stored.empty()) << "no local storage in " << data;
  EXPECT_TRUE(std::filesystem::is_directory(cache / "WebKitCache"));
}

TEST_F(ShellWindow, LocalVideoPlaysAndSeeksOnlyInsideTheScope) {
  ScopedTempFolder media;
  const auto allowed = std::filesystem::canonical(media.path()) / "allowed";
  const auto other = std::filesystem::canonical(media.path()) / "other";
  std::filesystem::create_directories(allowed);
  std::filesystem::create_directories(other);
  // A short video made here, and a copy of it outside the scope.
  const auto video = allowed / "clip one.webm";
  core::SubprocessOptions ffmpeg;
  ffmpeg.program = "ffmpeg";
  ffmpeg.args = {"-v", "error", "-f",          "lavfi",  "-i",   "testsrc2=size=160x90:rate=25",
                 "-t", "4",     "-c:v",        "libvpx", "-b:v", "200k",
                 "-g", "25",    video.string()};
  auto made = core::run(std::move(ffmpeg));
  ASSERT_TRUE(made && made->success());
  std::filesystem::copy_file(video, other / "clip.webm");

  const nlohmann::json paths = {{"allowed", video.string()},
                                {"other", (other / "clip.webm").string()},
                                {"sneaky", (allowed / ".." / "other" / "clip.webm").string()}};
  const PageRun run =
      run_in_page("const paths = " + paths.dump() + R"JS(;
    const I = window.__ZORVIK_INTERNALS__;
    const load = (path, seek) => new Promise((resolve) => {
      const video = document.createElement('video');
      video.muted = true;
      video.preload = 'auto';
      video.onerror = () => resolve('error');
      video.onloadedmetadata = () => {
        if (!seek) { resolve('loaded'); return; }
        video.onseeked = () => resolve('seeked to ' + Math.round(video.currentTime));
        video.currentTime = 3;
      };
      video.src = I.convertFileSrc(path, 'asset');
      document.body.appendChild(video);
    });
    return {
      allowed: await load(paths.allowed, true),
      other: await load(paths.other, false),
      sneaky: await load(paths.sneaky, false),
    };
  )JS",
                  [&] {
                    // The scope is the shell's, installed when it is built.
                    core::asset_scope_allow_directory(allowed, core::DirectoryScope::entries);
                  });
  ASSERT_TRUE(run.result.has_value()) << "the page never answered";
  ASSERT_TRUE(run.result->has_value()) << run.result->error();
  const auto out = nlohmann::json::parse(**run.result);
  EXPECT_EQ(out["allowed"], "seeked to 3");
  EXPECT_EQ(out["other"], "error");
  EXPECT_EQ(out["sneaky"], "error");
}

// A new footage project made from the home screen as a user makes one: the start card, then the
// dialog's create button (a fresh installation's guide may be open above them; a click by script
// reaches them all the same).
constexpr std::string_view kNewFootageProject = R"JS(
    const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const buttonIn = (root, text) =>
      [...root.querySelectorAll('button')].find((b) => b.textContent.trim().startsWith(text));
    let start = null;
    for (let i = 0; i < 2000 && !start; i++) {
      await pause(20);
      start = buttonIn(document, 'มีฟุตเทจแล้ว');
    }
    start.click();
    let create = null;
    for (let i = 0; i < 2000 && !create; i++) {
      await pause(20);
      const dialogs = [...document.querySelectorAll('[role=dialog]:not(.onb-box)')];
      create = dialogs.map((d) => buttonIn(d, 'สร้าง')).find((b) => b) ?? null;
    }
    create.click();
)JS";

// The real page's footage step in the real window: a generated H.264/AAC clip dropped on a new
// project is imported by the real command, and the step's player gets far enough to play it
// (WebKit decodes it through GStreamer, whose libav decoders must be installed).
TEST_F(ShellWindow, TheFootagePlayerCanPlayAnImportedH264Clip) {
  ScopedTempFolder media;
  const auto clip = std::filesystem::canonical(media.path()) / "talk.mp4";
  core::SubprocessOptions ffmpeg;
  ffmpeg.program = "ffmpeg";
  ffmpeg.args = {"-v",        "error",
                 "-f",        "lavfi",
                 "-i",        "testsrc2=size=160x90:rate=25:duration=2",
                 "-f",        "lavfi",
                 "-i",        "sine=frequency=440:duration=2",
                 "-c:v",      "libx264",
                 "-pix_fmt",  "yuv420p",
                 "-c:a",      "aac",
                 "-shortest", clip.string()};
  auto made = core::run(std::move(ffmpeg));
  ASSERT_TRUE(made && made->success());

  const nlohmann::json paths = {clip.string()};
  const PageRun run =
      run_in_page("const paths = " + paths.dump() + ";" + std::string(kNewFootageProject) + R"JS(
    const I = window.__ZORVIK_INTERNALS__;
    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    for (let i = 0; i < 2000 && !document.querySelector('[data-testid="drop-zone"]'); i++) {
      await sleep(20);
    }
    // The step listens for drops once it is drawn; drop again until the clip is in.
    let video = null;
    for (let i = 0; i < 120 && !video; i++) {
      if (i % 10 === 0) {
        await I.invoke('test_emit', {
          event: 'zorvik://drag-drop',
          payload: { paths, position: { x: 10, y: 10 } },
        });
      }
      await sleep(500);
      video = document.querySelector('video[data-testid="footage-player"]');
    }
    if (!video) return 'no player';
    const answer = await new Promise((resolve) => {
      if (video.readyState >= 3) resolve('canplay');
      video.addEventListener('canplay', () => resolve('canplay'));
      video.addEventListener('error', () => resolve('error ' + (video.error && video.error.code)));
      setTimeout(() => resolve('still at ' + video.readyState), 60000);
    });
    // The window closes right after the answer: its media pipeline is let go first.
    video.pause();
    video.removeAttribute('src');
    video.load();
    return answer;
  )JS");
  ASSERT_TRUE(run.result.has_value()) << "the page never answered";
  ASSERT_TRUE(run.result->has_value()) << run.result->error();
  EXPECT_EQ(**run.result, "\"canplay\"");
}

// The microphone for the page in the real window, through WebKit's stand-in capture devices
// (the test display has no sound card): the page gets an audio track and the inputs' names; a
// camera, the camera with the microphone, and the screen are refused.
TEST_F(ShellWindow, ThePageGetsTheMicrophoneAndNothingElse) {
  const PageRun run = run_in_page(
      R"JS(
    const out = {};
    const ask = async (constraints) => {
      try {
        const stream = await navigator.mediaDevices.getUserMedia(constraints);
        const kinds = stream.getTracks().map((track) => track.kind).join(',');
        stream.getTracks().forEach((track) => track.stop());
        return kinds;
      } catch (error) {
        return error.name;
      }
    };
    out.audio = await ask({ audio: { echoCancellation: false, noiseSuppression: false,
                                     autoGainControl: false } });
    out.video = await ask({ video: true });
    out.both = await ask({ audio: true, video: true });
    out.display = typeof navigator.mediaDevices.getDisplayMedia !== 'function' ? 'absent'
        : await navigator.mediaDevices.getDisplayMedia({ video: true })
              .then(() => 'granted', (error) => error.name);
    // Once granted, the inputs carry their names (the dialog's microphone list shows them).
    const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
    out.labels = (await navigator.mediaDevices.enumerateDevices())
        .filter((device) => device.kind === 'audioinput')
        .map((device) => device.label !== '');
    stream.getTracks().forEach((track) => track.stop());
    return out;
  )JS",
      use_stand_in_capture_devices);
  ASSERT_TRUE(run.result.has_value()) << "the page never answered";
  ASSERT_TRUE(run.result->has_value()) << run.result->error();
  const auto out = nlohmann::json::parse(**run.result);
  EXPECT_EQ(out["audio"], "audio");
  EXPECT_EQ(out["video"], "NotAllowedError");
  EXPECT_EQ(out["both"], "NotAllowedError");
  EXPECT_NE(out["display"], "granted");
  ASSERT_FALSE(out["labels"].empty()) << out.dump();
  for (const auto& named : out["labels"]) {
    EXPECT_EQ(named, true) << out.dump();
  }
}

// The page installs its own hook once its shell is drawn: the test's replaces it only after that,
// however long the page takes on a busy machine.
constexpr std::string_view kAfterThePagesHook = R"JS(
  for (let i = 0; i < 2000 && !('__ZORVIK_BEFORE_CLOSE__' in window); i++) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
)JS";

// The page's own hook, replaced here by one that takes its time and reports when it is done.
constexpr std::string_view kSlowSave = R"JS(
  window.__ZORVIK_BEFORE_CLOSE__ = async () => {
    await new Promise((resolve) => setTimeout(resolve, 300));
    await window.__ZORVIK_INTERNALS__.invoke('test_mark', { text: 'saved' });
  };
  return true;
)JS";

constexpr std::string_view kNeverSaves = R"JS(
  window.__ZORVIK_BEFORE_CLOSE__ = () => new Promise(() => {});
  return true;
)JS";

TEST_F(ShellWindow, ClosingTheWindowWaitsUntilThePageHasSaved) {
  const CloseRun run = close_window(std::string(kAfterThePagesHook) + std::string(kSlowSave), 1,
                                    std::chrono::seconds(30));
  ASSERT_FALSE(run.setup_error.has_value()) << *run.setup_error;
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.order, (std::vector<std::string>{"saved", "closed"}));
}

TEST_F(ShellWindow, APageThatNeverAnswersKeepsTheWindowOnlyUntilTheLimit) {
  const CloseRun run = close_window(std::string(kAfterThePagesHook) + std::string(kNeverSaves), 1,
                                    std::chrono::milliseconds(300));
  ASSERT_FALSE(run.setup_error.has_value()) << *run.setup_error;
  EXPECT_EQ(run.code, 0) << "the window stayed open";
  EXPECT_EQ(run.order, (std::vector<std::string>{"closed"}));
}

TEST_F(ShellWindow, ASecondCloseRequestWhileThePageSavesClosesAtOnce) {
  // The limit is far beyond the guard: only the second request can end this run in time.
  const CloseRun run = close_window(std::string(kAfterThePagesHook) + std::string(kNeverSaves), 2,
                                    std::chrono::minutes(10), std::chrono::seconds(60));
  ASSERT_FALSE(run.setup_error.has_value()) << *run.setup_error;
  EXPECT_EQ(run.code, 0) << "the window stayed open";
  EXPECT_EQ(run.order, (std::vector<std::string>{"closed"}));
}

// The real page: a title typed a moment before the window closes, well inside the page's
// autosave delay, is in the project's file afterwards.
TEST_F(ShellWindow, TheLastEditBeforeClosingIsSaved) {
  const CloseRun run = close_window(std::string(kNewFootageProject) + R"JS(
    let input = null;
    for (let i = 0; i < 2000 && !input; i++) {
      await new Promise((resolve) => setTimeout(resolve, 20));
      input = document.querySelector('.step-screen input');
    }
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    setValue.call(input, 'ชื่อก่อนปิดหน้าต่าง');
    input.dispatchEvent(new Event('input', { bubbles: true }));
    return location.hash;
  )JS",
                                    1, std::chrono::seconds(30));
  ASSERT_FALSE(run.setup_error.has_value()) << *run.setup_error;
  EXPECT_EQ(run.code, 0);

  const auto projects =
      home_.path() / "XDG_DATA_HOME" / app::build_app_context().shell.identifier / "projects";
  std::vector<std::string> titles;
  for (const auto& entry : std::filesystem::directory_iterator(projects)) {
    std::ifstream file(entry.path() / "project.json");
    if (!file) {
      continue;
    }
    const auto saved = nlohmann::json::parse(file);
    EXPECT_EQ(saved.at("schemaVersion"), 4);
    titles.push_back(saved.at("data").at("title").get<std::string>());
  }
  EXPECT_NE(std::find(titles.begin(), titles.end(), "ชื่อก่อนปิดหน้าต่าง"), titles.end())
      << nlohmann::json(titles).dump();
}

// Drives the real page from outside, as a user would: steps run one after another on the main
// loop, each calling `next()` when it is done; `poll` re-runs a script every 100 ms until its
// answer satisfies a condition. The guard ends a hang with code 3.
class PageDriver {
 public:
  using Step = std::function<void(PageDriver&)>;

  explicit PageDriver(App& app) : app_(app) {}

  int run(std::vector<Step> steps) {
    steps_ = std::move(steps);
    poll(
        "return document.readyState === 'complete' && "
        "document.querySelector('[data-backend]') !== null;",
        [](const std::string& answer) { return answer == "true"; },
        [this](const std::string&) { next(); });
    guard_ = g_timeout_add_seconds(
        120,
        [](gpointer data) -> gboolean {
          auto* driver = static_cast<PageDriver*>(data);
          driver->guard_ = 0;
          driver->app_.exit(3);
          return G_SOURCE_REMOVE;
        },
        this);
    const int code = app_.run([](const RunEvent&) {});
    if (guard_ != 0) {
      g_source_remove(guard_);
    }
    return code;
  }

  void next() {
    if (at_ >= steps_.size()) {
      app_.exit(0);
      return;
    }
    auto step = steps_[at_++];
    step(*this);
  }

  void poll(std::string script, std::function<bool(const std::string&)> done,
            std::function<void(const std::string&)> then) {
    app_.evaluate_in_page(script, [this, script, done, then](auto answer) {
      if (answer && done(*answer)) {
        then(*answer);
        return;
      }
      struct Again {
        PageDriver* driver;
        std::string script;
        std::function<bool(const std::string&)> done;
        std::function<void(const std::string&)> then;
      };
      g_timeout_add(
          100,
          [](gpointer data) -> gboolean {
            std::unique_ptr<Again> again(static_cast<Again*>(data));
            again->driver->poll(again->script, again->done, again->then);
            return G_SOURCE_REMOVE;
          },
          new Again{this, script, done, then});
    });
  }

  App& app() { return app_; }

 private:
  App& app_;
  std::vector<Step> steps_;
  std::size_t at_ = 0;
  guint guard_ = 0;
};

// xdotool against the test's display, with a hang guard.
bool xdotool(std::vector<std::string> args) {
  core::SubprocessOptions options;
  options.program = "xdotool";
  options.args = std::move(args);
  options.timeout = std::chrono::seconds(30);  // a hang guard only
  const auto result = core::run(std::move(options));
  return result && result->success();
}

std::unique_ptr<App> build_real_app() {
  auto table = std::make_shared<commands::CommandRegistry>();
  commands::register_all_commands(*table);
  Builder builder;
  builder.plugin(Plugin::dialog)
      .plugin(Plugin::opener)
      .invoke_handler(main::command_table_handler(table));
  auto built = builder.build(app::build_app_context().shell);
  EXPECT_TRUE(built.has_value()) << (built ? "" : built.error());
  return built ? std::move(*built) : nullptr;
}

// What the web view offered for one right-click (seen by an emission hook, before any handler),
// and what it showed: the menu as a handler connected after the program's finds it, or nothing
// when the program's handler ended the emission. `done` once the whole emission is over.
struct ContextMenuSeen {
  std::vector<WebKitContextMenuAction> offered;
  std::optional<std::vector<WebKitContextMenuAction>> shown;
  bool done = false;
};

std::vector<WebKitContextMenuAction> menu_actions(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuAction> actions;
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    auto* item = static_cast<WebKitContextMenuItem*>(node->data);
    if (!webkit_context_menu_item_is_separator(item)) {
      actions.push_back(webkit_context_menu_item_get_stock_action(item));
    }
  }
  return actions;
}

gboolean on_menu_emission(GSignalInvocationHint*, guint count, const GValue* values,
                          gpointer data) {
  auto* seen = static_cast<std::vector<ContextMenuSeen>*>(data);
  if (count < 2) {
    return TRUE;
  }
  seen->push_back({menu_actions(WEBKIT_CONTEXT_MENU(g_value_get_object(&values[1]))), {}, false});
  struct Later {
    std::vector<ContextMenuSeen>* seen;
    std::size_t index;
  };
  g_idle_add(
      [](gpointer later_data) -> gboolean {
        std::unique_ptr<Later> later(static_cast<Later*>(later_data));
        (*later->seen)[later->index].done = true;
        return G_SOURCE_REMOVE;
      },
      new Later{seen, seen->size() - 1});
  return TRUE;  // stays for every emission
}

gboolean on_menu_shown(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult*,
                       gpointer data) {
  auto* seen = static_cast<std::vector<ContextMenuSeen>*>(data);
  if (!seen->empty()) {
    seen->back().shown = menu_actions(menu);
  }
  return FALSE;
}

// The main web view, found among the toplevel windows.
WebKitWebView* main_web_view() {
  WebKitWebView* found = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* node = windows; node != nullptr && found == nullptr; node = node->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(node->data));
    if (child != nullptr && WEBKIT_IS_WEB_VIEW(child)) {
      found = WEBKIT_WEB_VIEW(child);
    }
  }
  g_list_free(windows);
  return found;
}

bool contains(const std::vector<WebKitContextMenuAction>& actions, WebKitContextMenuAction action) {
  return std::find(actions.begin(), actions.end(), action) != actions.end();
}

// The start of a page script: the greetings of a fresh installation (the guide, the sign-in
// welcome, the usage question a few seconds in) are answered as by a user who has been through
// them, and the page starts again without them. One arriving late takes the keyboard and the
// pointer from what the test drives. The script answers null until the page is back.
constexpr std::string_view kGreetingsAnswered = R"JS(
  const answers = {
    'zorvik.pref.onboarding.v1': '{"v":1,"wizard":"done","coach":false,"seen":[]}',
    'zorvik.signin.welcomeSeen.v1': '1',
    'zorvik.pref.zv.analytics.asked': 'no',
  };
  // The page writes its own fresh guide state at the start; the answers replace it once.
  if (sessionStorage.getItem('greetings-answered') === null) {
    for (const [key, value] of Object.entries(answers)) localStorage.setItem(key, value);
    sessionStorage.setItem('greetings-answered', '1');
    location.reload();
    return null;
  }
)JS";

// True once the same answer satisfying `done` has come three polls in a row: what the real pointer
// aims at has stopped moving (a panel arriving late on the home screen moves the tiles below it).
std::function<bool(const std::string&)> settled(std::function<bool(const std::string&)> done) {
  struct Seen {
    std::string answer;
    int times = 0;
  };
  auto last = std::make_shared<Seen>();
  return [done, last](const std::string& answer) {
    if (!done(answer)) {
      *last = {};
      return false;
    }
    last->times = answer == last->answer ? last->times + 1 : 1;
    last->answer = answer;
    return last->times >= 3;
  };
}

// Right-clicks, with the real pointer, the middle of the element a script names.
PageDriver::Step right_click(std::string locate, std::vector<ContextMenuSeen>& seen) {
  return [locate, &seen](PageDriver& driver) {
    const std::size_t before = seen.size();
    driver.poll(locate + R"JS(
          if (!element) return null;
          const box = element.getBoundingClientRect();
          return [Math.round(box.left + box.width / 2), Math.round(box.top + box.height / 2)];
        )JS",
                settled([](const std::string& answer) { return answer != "null"; }),
                [&driver, &seen, before](const std::string& answer) {
                  const auto at = nlohmann::json::parse(answer);
                  const auto window = driver.app().native_window_id("main");
                  ASSERT_TRUE(window.has_value());
                  EXPECT_TRUE(xdotool({"mousemove", "--window", std::to_string(*window),
                                       std::to_string(at[0].get<int>()),
                                       std::to_string(at[1].get<int>()), "click", "3"}));
                  // On to the next step once the handler has seen the click's menu.
                  driver.poll(
                      "return true;",
                      [&seen, before](const std::string&) {
                        return seen.size() > before && seen[before].done;
                      },
                      [&driver](const std::string&) {
                        EXPECT_TRUE(xdotool({"key", "Escape"}));
                        driver.next();
                      });
                });
  };
}

// The filter over every stock entry WebKit has: only the editing entries stay, and the
// separators between what is left stay single and inside.
TEST(ContextMenuFilter, KeepsTheEditingEntriesAndTidiesTheSeparators) {
  XvfbDisplay display;
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  const std::vector<WebKitContextMenuAction> editing = {
      WEBKIT_CONTEXT_MENU_ACTION_COPY,
      WEBKIT_CONTEXT_MENU_ACTION_CUT,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE,
      WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT,
      WEBKIT_CONTEXT_MENU_ACTION_DELETE,
      WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL,
      WEBKIT_CONTEXT_MENU_ACTION_INPUT_METHODS,
      WEBKIT_CONTEXT_MENU_ACTION_UNICODE,
      WEBKIT_CONTEXT_MENU_ACTION_INSERT_EMOJI,
      WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS,
      WEBKIT_CONTEXT_MENU_ACTION_NO_GUESSES_FOUND,
      WEBKIT_CONTEXT_MENU_ACTION_IGNORE_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_LEARN_SPELLING,
      WEBKIT_CONTEXT_MENU_ACTION_IGNORE_GRAMMAR,
      WEBKIT_CONTEXT_MENU_ACTION_FONT_MENU,
      WEBKIT_CONTEXT_MENU_ACTION_BOLD,
      WEBKIT_CONTEXT_MENU_ACTION_ITALIC,
      WEBKIT_CONTEXT_MENU_ACTION_UNDERLINE,
      WEBKIT_CONTEXT_MENU_ACTION_OUTLINE};
  for (int value = WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION; value < WEBKIT_CONTEXT_MENU_ACTION_CUSTOM;
       ++value) {
    const auto action = static_cast<WebKitContextMenuAction>(value);
    EXPECT_EQ(keeps_context_menu_action(action), contains(editing, action)) << value;
  }
  EXPECT_FALSE(keeps_context_menu_action(WEBKIT_CONTEXT_MENU_ACTION_CUSTOM));

  const auto item = [](WebKitContextMenuAction action) {
    return webkit_context_menu_item_new_from_stock_action(action);
  };
  // As WebKit builds it for a link in a text field's neighbourhood, with separators between.
  WebKitContextMenu* menu = webkit_context_menu_new();
  for (auto* entry :
       {webkit_context_menu_item_new_separator(), item(WEBKIT_CONTEXT_MENU_ACTION_GO_BACK),
        item(WEBKIT_CONTEXT_MENU_ACTION_RELOAD), webkit_context_menu_item_new_separator(),
        item(WEBKIT_CONTEXT_MENU_ACTION_CUT), item(WEBKIT_CONTEXT_MENU_ACTION_COPY),
        webkit_context_menu_item_new_separator(), item(WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK),
        webkit_context_menu_item_new_separator(), item(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL),
        webkit_context_menu_item_new_separator(),
        item(WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT)}) {
    webkit_context_menu_append(menu, entry);
  }
  EXPECT_TRUE(filter_context_menu(menu));
  std::vector<std::string> left;
  for (GList* node = webkit_context_menu_get_items(menu); node != nullptr; node = node->next) {
    auto* entry = static_cast<WebKitContextMenuItem*>(node->data);
    left.push_back(webkit_context_menu_item_is_separator(entry)
                       ? "-"
                       : std::to_string(webkit_context_menu_item_get_stock_action(entry)));
  }
  EXPECT_EQ(left,
            (std::vector<std::string>{std::to_string(WEBKIT_CONTEXT_MENU_ACTION_CUT),
                                      std::to_string(WEBKIT_CONTEXT_MENU_ACTION_COPY), "-",
                                      std::to_string(WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL)}));
  g_object_unref(menu);

  // Nothing of the page's own navigation menu stays: there is nothing to show.
  WebKitContextMenu* page_menu = webkit_context_menu_new();
  for (const auto action :
       {WEBKIT_CONTEXT_MENU_ACTION_GO_BACK, WEBKIT_CONTEXT_MENU_ACTION_GO_FORWARD,
        WEBKIT_CONTEXT_MENU_ACTION_STOP, WEBKIT_CONTEXT_MENU_ACTION_RELOAD}) {
    webkit_context_menu_append(page_menu, item(action));
  }
  EXPECT_FALSE(filter_context_menu(page_menu));
  EXPECT_EQ(webkit_context_menu_get_n_items(page_menu), 0u);
  g_object_unref(page_menu);
}

// A right-click on a project tile or on the page offers nothing of a browser's (no link,
// navigation or download entries, so no menu at all); in a text field the editing entries stay.
TEST_F(ShellWindow, TheContextMenuHoldsOnlyTheEditingEntries) {
  auto app = build_real_app();
  ASSERT_NE(app, nullptr);
  std::vector<ContextMenuSeen> seen;
  // The web view's class, and so its signal, exists once a view was made: make it now.
  gpointer view_class = g_type_class_ref(WEBKIT_TYPE_WEB_VIEW);
  const guint signal = g_signal_lookup("context-menu", WEBKIT_TYPE_WEB_VIEW);
  const gulong hook = g_signal_add_emission_hook(signal, 0, on_menu_emission, &seen, nullptr);

  PageDriver driver(*app);
  const int code = driver.run({
      [&seen](PageDriver& next) {
        // After the program's own handler, which the view got when it was made.
        WebKitWebView* view = main_web_view();
        ASSERT_NE(view, nullptr);
        g_signal_connect(view, "context-menu", G_CALLBACK(on_menu_shown), &seen);
        next.next();
      },
      [](PageDriver& next) {
        next.poll(
            std::string(kGreetingsAnswered) + R"JS(
          return document.querySelector('a.home-tile__link') ? 'ready' : null;
        )JS",
            [](const std::string& answer) { return answer != "null"; },
            [&next](const std::string&) { next.next(); });
      },
      right_click("const element = document.querySelector('a.home-tile__link');", seen),
      right_click("const element = document.querySelector('h2');", seen),
      right_click(R"JS(
        let element = document.getElementById('context-menu-field');
        if (!element) {
          element = document.createElement('input');
          element.id = 'context-menu-field';
          element.value = 'ข้อความ';
          document.querySelector('main').prepend(element);
        }
        element.focus();
        element.select();
      )JS",
                  seen),
  });
  g_signal_remove_emission_hook(signal, hook);
  g_type_class_unref(view_class);
  ASSERT_EQ(code, 0) << "the page was not driven to its end";
  ASSERT_EQ(seen.size(), 3u);

  // The tile: WebKit offered its link entries; no menu was shown.
  EXPECT_TRUE(contains(seen[0].offered, WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK));
  EXPECT_TRUE(contains(seen[0].offered, WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK));
  EXPECT_FALSE(seen[0].shown.has_value());
  // The page: back, forward, stop and reload were offered; no menu was shown.
  EXPECT_TRUE(contains(seen[1].offered, WEBKIT_CONTEXT_MENU_ACTION_RELOAD));
  EXPECT_FALSE(seen[1].shown.has_value());
  // The text field shows cut, copy, paste and select all, and only editing entries.
  ASSERT_TRUE(seen[2].shown.has_value());
  for (const auto action :
       {WEBKIT_CONTEXT_MENU_ACTION_CUT, WEBKIT_CONTEXT_MENU_ACTION_COPY,
        WEBKIT_CONTEXT_MENU_ACTION_PASTE, WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL}) {
    EXPECT_TRUE(contains(*seen[2].shown, action)) << action;
  }
  for (const auto action : *seen[2].shown) {
    EXPECT_TRUE(keeps_context_menu_action(action)) << action;
  }
}

// WebKitGTK binds no key to a text field's undo: the page's own Ctrl+Z and Ctrl+Shift+Z must
// reach the field's history, typed on the real keyboard into the script step's brief.
TEST_F(ShellWindow, CtrlZInATextFieldUndoesWhatWasTyped) {
  auto app = build_real_app();
  ASSERT_NE(app, nullptr);
  std::string before;
  std::vector<std::string> seen;
  const auto wait_for_value = [&seen](std::string wanted) {
    return [&seen, wanted](PageDriver& driver) {
      driver.poll(
          "return document.querySelector('.script-step textarea').value;",
          [wanted](const std::string& answer) { return answer == nlohmann::json(wanted).dump(); },
          [&driver, &seen](const std::string& answer) {
            seen.push_back(nlohmann::json::parse(answer).get<std::string>());
            driver.next();
          });
    };
  };
  const auto keys = [](std::vector<std::string> args) {
    return [args](PageDriver& driver) {
      EXPECT_TRUE(xdotool(args));
      driver.next();
    };
  };
  PageDriver driver(*app);
  const int code = driver.run({
      [&before](PageDriver& next) {
        next.poll(std::string(kGreetingsAnswered) + R"JS(
          const input = document.querySelector('.script-step textarea');
          if (!input) {
            const tile = document.querySelector('a.home-tile__link');
            const id = tile && /project\/([^/?#]+)/.exec(tile.getAttribute('href'));
            if (id) location.hash = '#/project/' + id[1] + '/script';
            return null;
          }
          const box = input.getBoundingClientRect();
          return { value: input.value, x: Math.round(box.right - 8), y: Math.round(box.top + box.height / 2) };
        )JS",
                  settled([](const std::string& answer) { return answer != "null"; }),
                  [&next, &before](const std::string& answer) {
                    const auto found = nlohmann::json::parse(answer);
                    before = found.at("value").get<std::string>();
                    const auto window = next.app().native_window_id("main");
                    ASSERT_TRUE(window.has_value());
                    const std::string id = std::to_string(*window);
                    EXPECT_TRUE(xdotool({"windowfocus", "--sync", id}));
                    EXPECT_TRUE(xdotool({"mousemove", "--window", id,
                                         std::to_string(found.at("x").get<int>()),
                                         std::to_string(found.at("y").get<int>()), "click", "1"}));
                    EXPECT_TRUE(xdotool({"key", "ctrl+End"}));
                    EXPECT_TRUE(xdotool({"type", "--delay", "20", " vlog"}));
                    next.next();
                  });
      },
      [&before, &wait_for_value](PageDriver& next) { wait_for_value(before + " vlog")(next); },
      keys({"key", "ctrl+z"}),
      [&before, &wait_for_value](PageDriver& next) { wait_for_value(before)(next); },
      keys({"key", "ctrl+shift+z"}),
      [&before, &wait_for_value](PageDriver& next) { wait_for_value(before + " vlog")(next); },
  });
  ASSERT_EQ(code, 0) << "the field did not come back; it went through "
                     << nlohmann::json(seen).dump();
  EXPECT_EQ(seen, (std::vector<std::string>{before + " vlog", before, before + " vlog"}));
}

}  // namespace
}  // namespace zorvik::shell
