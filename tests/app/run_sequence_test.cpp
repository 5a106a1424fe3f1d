// The application's start and end around the shell: the setup step's own work, the exit
// handling and the sweep of what killed runs left. The crash session state is process-wide and
// set once; CTest runs each test in a process of its own.
#include "app/exit_handler.hpp"
#include "app/leftover_files.hpp"
#include "app/setup_step.hpp"
#include "app/shell_callbacks.hpp"
#include "core/asset_scope.hpp"
#include "core/breadcrumbs.hpp"
#include "core/clock.hpp"
#include "core/crash_session.hpp"
#include "core/scoped_temp_folder.hpp"
#include "crash/session_start.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <future>

namespace zorvik::app {
namespace {

using ::zorvik::testing::ScopedTempFolder;
namespace fs = std::filesystem;

void write(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

TEST(ExitHandling, TheExitEndsTheSessionForGoodAndWaitsForAnalyticsOnlySoLong) {
  ScopedTempFolder temp;
  crash::start_crash_session(temp.path(), "com.velquorin.zorvik");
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

class RecordingScope final : public core::AssetScope {
 public:
  void allow_file(const fs::path& file) override { allowed.push_back("file " + file.string()); }
  void allow_directory(const fs::path& folder, core::DirectoryScope scope) override {
    allowed.push_back((scope == core::DirectoryScope::entries ? "entries " : "recursive ") +
                      folder.string());
  }
  std::vector<std::string> allowed;
};

TEST(SetupStep, OpensTheSoundFoldersAndTheMusicPreviews) {
  ScopedTempFolder temp;
  ::setenv("XDG_CACHE_HOME", (temp.path() / "cache").c_str(), 1);
  auto scope = std::make_shared<RecordingScope>();
  core::install_asset_scope(scope);
  allow_sound_folders(temp.path() / "data");
  allow_music_previews();
  core::install_asset_scope(nullptr);
  EXPECT_EQ(scope->allowed,
            (std::vector<std::string>{
                "entries " + (temp.path() / "data" / "music").string(),
                "entries " + (temp.path() / "data" / "sfx").string(),
                "entries " +
                    (temp.path() / "cache" / "com.velquorin.zorvik" / "music-preview").string()}));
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
  // Named as the writer names them, with the time it begins (the file is written right after).
  const auto leftover = [gone](std::string_view target) {
    return "." + std::string(target) + "." + std::to_string(gone) + "." +
           std::to_string(core::unix_nanos_now()) + ".tmp";
  };
  ScopedTempFolder temp;
  const auto data = temp.path() / "data";
  const auto root = temp.path() / "projects";
  const fs::path removed[] = {
      data / leftover("analytics-id"),
      data / "crash" / leftover("session.json"),
      root / "p1" / leftover("project.json"),
      root / "p1" / "media" / "0123abcd" / leftover("source.json"),
      root / "p1" / "render" / "v1" / leftover("cut.json"),
  };
  const fs::path kept[] = {
      data / "webview" / leftover("state.json"),
  };
  for (const auto& path : removed) {
    write(path, "half");
  }
  for (const auto& path : kept) {
    write(path, "not ours to walk");
  }
  write(root / "p1" / "project.json", "{}");  // the document whose replacement was cut short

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
