// The application's start and end around the shell: the crash session it starts, the setup
// step's own work, and the exit handling. The crash session state is process-wide and set once;
// CTest runs each test in a process of its own.
#include "analytics/analytics_state.hpp"
#include "analytics/testing.hpp"
#include "app/crash_start.hpp"
#include "app/exit_handler.hpp"
#include "app/leftover_files.hpp"
#include "app/setup_step.hpp"
#include "app/shell_callbacks.hpp"
#include "core/asset_scope.hpp"
#include "core/breadcrumbs.hpp"
#include "core/crash_session.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <future>
#include <sstream>

namespace zorvik::app {
namespace {

using ::zorvik::testing::ScopedTempFolder;
namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

void write(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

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
    fs::remove(temp.path() / "crash-settings.json");
    if (c.file) {
      write(temp.path() / "crash-settings.json", *c.file);
    }
    EXPECT_EQ(load_crash_settings(temp.path()), c.enabled) << c.file.value_or("(no file)");
  }
}

TEST(CrashStart, AnEarlierRunOfThisVersionWithAnotherPidIsKept) {
  ScopedTempFolder temp;
  const auto app_folder = temp.path() / "com.velquorin.zorvik";
  write(app_folder / "crash" / "session.json", earlier_marker("0.1.45", ::getpid() + 1u));
  write(app_folder / "crash-settings.json", R"({"enabled":false})");

  start_crash_session(app_folder, "com.velquorin.zorvik");

  const auto* state = core::crash_session_state();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->app_folder, app_folder);
  EXPECT_FALSE(state->enabled.load());  // switched off, but the marker is kept all the same
  ASSERT_TRUE(state->previous.has_value());
  EXPECT_EQ(state->previous->trail, (std::vector<std::string>{"open project"}));

  const auto marker = core::parse_session(read_all(app_folder / "crash" / "session.json"));
  ASSERT_TRUE(marker.has_value());
  EXPECT_EQ(marker->version, "0.1.45");
  EXPECT_EQ(marker->pid, static_cast<std::uint32_t>(::getpid()));
  EXPECT_EQ(marker->started, state->started_millis);
  EXPECT_EQ(marker->trail, (std::vector<std::string>{"app start 0.1.45"}));
}

TEST(CrashStart, OtherVersionsTheSamePidAndBrokenMarkersAreNotKept) {
  enum class Marker { other_version, same_pid, not_a_session, empty };
  for (const auto kind :
       {Marker::other_version, Marker::same_pid, Marker::not_a_session, Marker::empty}) {
    // A fresh process state is needed for each; only the decision is checked here, through a
    // child process that runs the start.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Written in the child: "the same pid" is the child's own.
      const std::string text = kind == Marker::other_version ? earlier_marker("0.1.44", 7)
                               : kind == Marker::same_pid    ? earlier_marker("0.1.45", ::getpid())
                               : kind == Marker::not_a_session ? std::string("{}")
                                                               : std::string();
      ScopedTempFolder temp;
      write(temp.path() / "crash" / "session.json", text);
      start_crash_session(temp.path(), "com.velquorin.zorvik");
      const auto* state = core::crash_session_state();
      const bool marker_ok =
          core::parse_session(read_all(temp.path() / "crash" / "session.json")).has_value();
      ::_exit(state != nullptr && !state->previous.has_value() && marker_ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << static_cast<int>(kind);
  }
}

TEST(ExitHandling, TheExitEndsTheSessionForGoodAndWaitsForAnalyticsOnlySoLong) {
  ScopedTempFolder temp;
  start_crash_session(temp.path(), "com.velquorin.zorvik");
  const auto marker = temp.path() / "crash" / "session.json";
  ASSERT_TRUE(fs::exists(marker));

  // Events other than the exit touch nothing.
  int sends = 0;
  ExitHandling counting{.analytics_configured = [] { return true; },
                        .analytics_send = [&sends] { ++sends; },
                        .flush_deadline = std::chrono::seconds(3)};
  for (const auto kind : {shell::RunEventKind::ready, shell::RunEventKind::window_destroyed,
                          shell::RunEventKind::exit_requested}) {
    handle_run_event(shell::RunEvent{kind, "main"}, counting);
  }
  EXPECT_TRUE(fs::exists(marker));
  EXPECT_EQ(sends, 0);

  // A collector that never answers: the handler still returns, with the marker gone.
  auto never = std::make_shared<std::promise<void>>();
  ExitHandling hanging{.analytics_configured = [] { return true; },
                       .analytics_send = [never] { never->get_future().wait(); },
                       .flush_deadline = std::chrono::milliseconds(200)};
  handle_run_event(shell::RunEvent{shell::RunEventKind::exit, ""}, hanging);
  EXPECT_FALSE(fs::exists(marker));

  // A late heartbeat or breadcrumb cannot bring the marker back.
  core::add_breadcrumb("late");
  EXPECT_FALSE(core::write_crash_session(temp.path() / "crash", 1, {"late"}).has_value());
  EXPECT_FALSE(fs::exists(marker));

  // Analytics off: no send at all.
  ExitHandling off{.analytics_configured = [] { return false; },
                   .analytics_send = [&sends] { ++sends; },
                   .flush_deadline = std::chrono::seconds(3)};
  handle_run_event(shell::RunEvent{shell::RunEventKind::exit, ""}, off);
  EXPECT_EQ(sends, 0);
  never->set_value();
}

TEST(ExitHandling, AnExitWithoutACrashSessionStillFlushes) {
  std::promise<void> sent;
  ExitHandling handling{.analytics_configured = [] { return true; },
                        .analytics_send = [&sent] { sent.set_value(); },
                        .flush_deadline = std::chrono::seconds(30)};
  handle_run_event(shell::RunEvent{shell::RunEventKind::exit, ""}, handling);
  EXPECT_EQ(sent.get_future().wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

TEST(PanicFile, WrittenWithTheTrailWhenTheSessionRuns) {
  ScopedTempFolder temp;
  EXPECT_FALSE(write_panic_file("before the session").has_value());
  start_crash_session(temp.path(), "com.velquorin.zorvik");
  const auto first = write_panic_file("render failed token=abc123secret");
  const auto second = write_panic_file("again");
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(second.has_value());
  EXPECT_NE(*first, *second);
  EXPECT_TRUE(first->filename().string().starts_with("panic-"));
  const auto file = nlohmann::json::parse(read_all(*first));
  EXPECT_EQ(file["schema"], 1);
  EXPECT_EQ(file["version"], "0.1.45");
  EXPECT_EQ(file["thread"], "main");
  EXPECT_EQ(file["trail"], nlohmann::json({"app start 0.1.45"}));
  EXPECT_EQ(file["message"].get<std::string>().find("abc123secret"), std::string::npos);
  const auto ordered = nlohmann::ordered_json::parse(read_all(*first));
  std::vector<std::string> keys;
  for (auto member = ordered.begin(); member != ordered.end(); ++member) {
    keys.push_back(member.key());
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"schema", "message", "location", "thread", "backtrace",
                                            "version", "os", "arch", "time", "trail"}));
  EXPECT_EQ(read_all(*first),
            "{\n  \"schema\": 1,\n  \"message\": " + ordered["message"].dump() +
                ",\n  \"location\": null,\n  \"thread\": \"main\",\n  \"backtrace\": null,\n"
                "  \"version\": \"0.1.45\",\n  \"os\": \"linux\",\n  \"arch\": \"x86_64\",\n"
                "  \"time\": " +
                std::to_string(ordered["time"].get<std::uint64_t>()) +
                ",\n  \"trail\": [\n    \"app start 0.1.45\"\n  ]\n}");
}

class RecordingScope final : public core::AssetScope {
 public:
  void allow_file(const fs::path& file) override { allowed.push_back("file " + file.string()); }
  void allow_directory(const fs::path& folder, core::DirectoryScope scope) override {
    allowed.push_back((scope == core::DirectoryScope::entries ? "entries " : "recursive ") +
                      folder.string());
  }
  std::vector<std::string> allowed;
};

TEST(SetupStep, OpensTheSoundFoldersAndFindsTheSoundPack) {
  ScopedTempFolder temp;
  auto scope = std::make_shared<RecordingScope>();
  core::install_asset_scope(scope);
  allow_sound_folders(temp.path() / "data");
  core::install_asset_scope(nullptr);
  EXPECT_EQ(scope->allowed,
            (std::vector<std::string>{"entries " + (temp.path() / "data" / "music").string(),
                                      "entries " + (temp.path() / "data" / "sfx").string()}));

  fs::create_directories(temp.path() / "without" / "sfx" / "manifest.json");  // a folder
  EXPECT_FALSE(record_builtin_sound_pack(temp.path() / "without"));
  EXPECT_FALSE(builtin_sfx_dir().has_value());
  write(temp.path() / "resources" / "sfx" / "manifest.json", "{}");
  EXPECT_TRUE(record_builtin_sound_pack(temp.path() / "resources"));
  write(temp.path() / "later" / "sfx" / "manifest.json", "{}");
  EXPECT_TRUE(record_builtin_sound_pack(temp.path() / "later"));
  EXPECT_EQ(builtin_sfx_dir(), temp.path() / "resources" / "sfx");  // set once
}

analytics::Queued event(std::string name, std::uint64_t ts) {
  return analytics::Queued{std::move(name), nlohmann::json::object(), ts, std::nullopt};
}

std::string queue_file(const std::vector<analytics::Queued>& events) {
  return core::record::write(events).dump();
}

TEST(SetupStep, AnalyticsStateFromTheDataFolder) {
  analytics::testing::set_api_secret("abcdefghijklmnopqrstuv");
  ScopedTempFolder temp;
  const auto data = temp.path() / "data";
  write(data / "analytics-id", "  123.456\n");
  std::vector<analytics::Queued> saved;
  for (int i = 0; i < 499; ++i)
    saved.push_back(event("saved", static_cast<std::uint64_t>(i)));
  write(data / "analytics-queue.json", queue_file(saved));
  {
    auto state = analytics::analytics_state_lock();
    state->queue.push_back(event("early_a", 1000));
    state->queue.push_back(event("early_b", 1001));
  }

  load_analytics_state(data);

  auto state = analytics::analytics_state_lock();
  EXPECT_EQ(state->client_id, "123.456");
  EXPECT_EQ(state->data_dir, data);
  ASSERT_EQ(state->queue.size(), 500u);  // 499 saved + 2 early, the oldest dropped
  EXPECT_EQ(state->queue.front().ts, 1u);
  EXPECT_EQ(state->queue[497].name, "saved");
  EXPECT_EQ(state->queue[498].name, "early_a");
  EXPECT_EQ(state->queue.back().name, "early_b");
}

TEST(SetupStep, TheIdIsTrimmedOfUnicodeWhiteSpace) {
  analytics::testing::set_api_secret("abcdefghijklmnopqrstuv");
  const std::pair<std::string, std::string> cases[] = {
      {"\u3000\u00a0123.456\u2003\n", "123.456"},
      {"\u2028" + std::string(63, 'x') + "\u3000", std::string(63, 'x')},
      {"\u00a0ไอดี\u00a0", "ไอดี"},
      {"\ufeff123\u205f", "\ufeff123"},  // a byte-order mark is not white space
  };
  for (const auto& [stored, id] : cases) {
    ScopedTempFolder temp;
    write(temp.path() / "analytics-id", stored);
    load_analytics_state(temp.path());
    EXPECT_EQ(analytics::analytics_state_lock()->client_id, id) << stored;
    EXPECT_EQ(read_all(temp.path() / "analytics-id"), stored);
  }
}

TEST(SetupStep, AnUnusableIdIsReplacedAndABrokenQueueIsEmpty) {
  analytics::testing::set_api_secret("abcdefghijklmnopqrstuv");
  for (const std::string& id : {std::string(""), std::string("   "), std::string(64, 'x'),
                                std::string("\u00a0\u3000\u2029"),
                                std::string("12\xff"
                                            "3")}) {
    ScopedTempFolder temp;
    write(temp.path() / "analytics-id", id);
    write(temp.path() / "analytics-queue.json", R"([{"name":"x"}])");
    load_analytics_state(temp.path());
    auto state = analytics::analytics_state_lock();
    EXPECT_EQ(read_all(temp.path() / "analytics-id"), state->client_id);
    EXPECT_NE(state->client_id, id);
    EXPECT_TRUE(state->queue.empty());
  }
}

TEST(SetupStep, AnalyticsOffTouchesNothing) {
  analytics::testing::set_api_secret("  ");
  ScopedTempFolder temp;
  load_analytics_state(temp.path() / "data");
  EXPECT_FALSE(fs::exists(temp.path() / "data"));
  EXPECT_FALSE(analytics::analytics_state_lock()->data_dir.has_value());
}

TEST(StartUp, LeftoverTempFilesGoFromTheDataFolderAndEachProject) {
  // A process id that is certainly gone: a child's, collected.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) {
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(gone, &status, 0), gone);
  const auto leftover = [gone](std::string_view target) {
    return "." + std::string(target) + "." + std::to_string(gone) + ".1770000000000000000.tmp";
  };
  ScopedTempFolder temp;
  const auto data = temp.path() / "data";
  const auto root = temp.path() / "projects";
  const fs::path removed[] = {
      data / leftover("analytics-id"),
      data / "crash" / leftover("session.json"),
      root / "p1" / leftover("project.json"),
      root / "p1" / "media" / "0123abcd" / leftover("source.json"),
  };
  const fs::path kept[] = {
      data / "webview" / leftover("state.json"),
      root / "p1" / "render" / "v1" / leftover("cut.json"),
  };
  for (const auto& path : removed) {
    write(path, "half");
  }
  for (const auto& path : kept) {
    write(path, "not ours to walk");
  }

  EXPECT_EQ(remove_leftover_temp_files(data, root), std::size(removed));
  for (const auto& path : removed) {
    EXPECT_FALSE(fs::exists(path)) << path;
  }
  for (const auto& path : kept) {
    EXPECT_TRUE(fs::exists(path)) << path;
  }
}

}  // namespace
}  // namespace zorvik::app
