// The host's --setup runs the app's own start-up and setup steps, through the app's functions:
// a host and this process, each starting on a data folder laid out alike, leave the same files,
// and the host's stop ends the run as the app's exit does.
#include "analytics/analytics_load.hpp"
#include "analytics/testing.hpp"
#include "app/data_folder_migration.hpp"
#include "app/exit_handler.hpp"
#include "app/setup_step.hpp"
#include "app/start_up.hpp"
#include "core/crash_session.hpp"
#include "core/data_folder.hpp"
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace zorvik::testhost {
namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

constexpr char kAnalyticsSecret[] = "abcdefghijklmnopqrstuv";

std::string read_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What a run of the former identifier left, beside the data folder `data_dir` of this one.
void lay_out_former_folder(const fs::path& data_dir) {
  const auto former = data_dir.parent_path() / app::kFormerIdentifier;
  fs::create_directories(former);
  std::ofstream(former / "notes.txt", std::ios::binary) << "from before";
}

std::set<std::string> files_below(const fs::path& folder) {
  std::set<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files.insert(fs::relative(entry.path(), folder).string());
    }
  }
  return files;
}

std::vector<std::string> keys_of(const fs::path& json_file) {
  std::vector<std::string> keys;
  const auto value = ordered_json::parse(read_text(json_file));
  for (auto member = value.begin(); member != value.end(); ++member) {
    keys.push_back(member.key());
  }
  return keys;
}

TEST(HostSetup, LeavesTheFilesTheAppsStartUpLeavesAndEndsTheRunAtTheStop) {
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "setup-host",
                                                .setup = true,
                                                .args = {"--analytics-secret", kAnalyticsSecret},
                                                .prepare = lay_out_former_folder});
  ASSERT_TRUE(started) << started.error();
  auto& host = **started;
  const fs::path host_data = host.data_dir();

  // The app's own steps in this process, on a data folder of its own.
  const zorvik::testing::ScopedTempFolder temp;
  ASSERT_EQ(::setenv("XDG_DATA_HOME", temp.path().c_str(), 1), 0);
  const auto app_data = core::app_data_folder();
  ASSERT_TRUE(app_data);
  lay_out_former_folder(*app_data);
  analytics::testing::set_api_secret(kAnalyticsSecret);
  app::start_app_data(app::kCurrentIdentifier);
  app::setup_app_folders(app::AppFolders{.resources = std::nullopt, .data = *app_data},
                         core::null_event_sink());

  const std::set<std::string> expected = {"analytics-id", "crash/session.json",
                                          app::kMigrationMarkerFile, "notes.txt"};
  EXPECT_EQ(files_below(*app_data), expected);
  EXPECT_EQ(files_below(host_data), expected);
  struct stat host_mode {};
  ASSERT_EQ(::stat(host_data.c_str(), &host_mode), 0);
  EXPECT_EQ(host_mode.st_mode & 0777, 0700u);

  // The session marker: the same record, with the host's own process id.
  for (const auto& [folder, pid] : {std::pair{host_data, static_cast<std::uint32_t>(host.pid())},
                                    std::pair{*app_data, static_cast<std::uint32_t>(::getpid())}}) {
    const auto marker = folder / "crash" / core::kSessionFileName;
    const auto session = core::parse_session(read_text(marker));
    ASSERT_TRUE(session) << folder;
    EXPECT_EQ(session->version, "0.1.45");
    EXPECT_EQ(session->pid, pid);
    EXPECT_EQ(session->trail, std::vector<std::string>{"app start "
                                                       "0.1.45"});
  }
  EXPECT_EQ(keys_of(host_data / "crash" / core::kSessionFileName),
            keys_of(*app_data / "crash" / core::kSessionFileName));
  EXPECT_EQ(keys_of(host_data / app::kMigrationMarkerFile),
            keys_of(*app_data / app::kMigrationMarkerFile));
  const std::string client_id = read_text(host_data / "analytics-id");
  EXPECT_FALSE(client_id.empty());
  EXPECT_LE(client_id.size(), analytics::kMaxClientIdBytes);

  // The stop ends the session as the app's exit does: the marker goes, the rest stays.
  EXPECT_EQ(host.stop(), 0);
  app::end_app_run();
  const std::set<std::string> after = {"analytics-id", app::kMigrationMarkerFile, "notes.txt"};
  EXPECT_EQ(files_below(host_data), after);
  EXPECT_EQ(files_below(*app_data), after);
  EXPECT_EQ(read_text(host_data / "analytics-id"), client_id);
}

TEST(HostSetup, WithoutTheOptionTheHostLeavesTheDataFolderAlone) {
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "plain-host",
                                                .args = {"--analytics-secret", kAnalyticsSecret},
                                                .prepare = lay_out_former_folder});
  ASSERT_TRUE(started) << started.error();
  auto& host = **started;
  EXPECT_EQ(host.invoke("app_version")["value"], "0.1.45");
  EXPECT_EQ(host.stop(), 0);
  EXPECT_FALSE(fs::exists(host.data_dir()));
}

}  // namespace
}  // namespace zorvik::testhost
