// `system_info` and `app_version` as the front end calls them.
#include "commands/system_info_commands.hpp"

#include "app/system_info.hpp"
#include "commands/dispatch.hpp"
#include "commands/fake_transport.hpp"
#include "core/scoped_temp_folder.hpp"
#include "platform/gpu.hpp"
#include "storage/data_dir.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace zorvik::app {
namespace {

using commands::ReplyOutcome;
using nlohmann::json;

// Each test gets its own data folder through `XDG_DATA_HOME` and a registry holding the system
// info commands.
class SystemInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_system_info_commands(registry_);
    ::setenv("XDG_DATA_HOME", folder_.path().c_str(), 1);
    // The projects root is dropped before and after each test, so that none sees a root resolved
    // under another test's environment.
    storage::forget_projects_root_for_testing();
  }
  void TearDown() override { storage::forget_projects_root_for_testing(); }

  // `dispatch_command` only tells whether the call was taken; the outcome and the JSON text arrive
  // through the recorder, which `wait` blocks on.
  commands::testing::Answer call(const std::string& name) {
    commands::testing::Recorder recorder;
    EXPECT_TRUE(commands::dispatch_command(
        registry_, commands::testing::make_call(name, json::object(), recorder)));
    return recorder.wait();
  }
  std::filesystem::path data_dir() const { return folder_.path() / "com.velquorin.zorvik"; }

  zorvik::testing::ScopedTempFolder folder_;
  commands::CommandRegistry registry_;
};

TEST_F(SystemInfoTest, ReplyMembersInOrder) {
  const auto answer = call("system_info");
  ASSERT_EQ(answer.outcome, ReplyOutcome::resolved) << answer.json;
  // The ordered type keeps the members as they stand in the text. Plain `json` sorts its keys and
  // would put `gpus` first whatever was sent.
  const auto reply = nlohmann::ordered_json::parse(answer.json);

  std::vector<std::string> keys;
  for (const auto& [key, value] : reply.items())
    keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"projectsDir", "gpus", "matteGpu", "whisperGpu"}));

  EXPECT_EQ(reply["projectsDir"], (data_dir() / "projects").string());
  // Compared with the platform's own answer, so the test holds on a machine with any graphics card
  // or none.
  EXPECT_EQ(reply["gpus"], json(platform::gpu_names()));
  EXPECT_EQ(reply["matteGpu"], "cpu");
  EXPECT_EQ(reply["whisperGpu"], platform::gpu_probe_cached().cuda_driver);
}

TEST_F(SystemInfoTest, CustomRootIsReportedEvenWhenMissing) {
  std::filesystem::create_directories(data_dir());
  // The spaces around the path are trimmed in the reply, and the folder is reported although the
  // test never creates it.
  std::ofstream(data_dir() / "storage.json")
      << R"({"projectsRoot": "  /media/gone-drive/Zorvik Projects  "})";
  const auto answer = call("system_info");
  ASSERT_EQ(answer.outcome, ReplyOutcome::resolved) << answer.json;
  EXPECT_EQ(json::parse(answer.json)["projectsDir"], "/media/gone-drive/Zorvik Projects");
}

TEST_F(SystemInfoTest, UnresolvableProjectsRootIsTheRejection) {
  ::unsetenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A copy, because the pointer from `getenv` may no longer be valid once the variable is removed.
  const std::string saved_home = home != nullptr ? home : "";
  ::unsetenv("HOME");
  const auto answer = call("system_info");
  // Resolved while both variables are still unset, to have the error that the command should have
  // passed on.
  const auto root = storage::projects_root();
  // `HOME` comes back before the first assertion, since a failing `ASSERT` leaves the function at
  // once.
  if (home != nullptr)
    ::setenv("HOME", saved_home.c_str(), 1);

  ASSERT_FALSE(root);
  EXPECT_EQ(answer.outcome, ReplyOutcome::rejected);
  EXPECT_EQ(json::parse(answer.json), root.error());
}

TEST(SystemInfoBytes, MembersInOrder) {
  const auto bytes = [](const SystemInfo& info) { return core::record::write(info).dump(); };
  EXPECT_EQ(bytes(SystemInfo{.projects_dir = "/home/ผู้ใช้/โปรเจกต์ Zorvik",
                             .gpus = {"NVIDIA GeForce RTX 3060", "Intel UHD Graphics 630"},
                             .whisper_gpu = true}),
            R"({"projectsDir":"/home/ผู้ใช้/โปรเจกต์ Zorvik",)"
            R"("gpus":["NVIDIA GeForce RTX 3060","Intel UHD Graphics 630"],"matteGpu":"cpu",)"
            R"("whisperGpu":true})");
  // Empty members are written too, and `matteGpu` is "cpu" without being set.
  EXPECT_EQ(bytes(SystemInfo{}),
            R"({"projectsDir":"","gpus":[],"matteGpu":"cpu","whisperGpu":false})");
}

TEST_F(SystemInfoTest, AppVersion) {
  const auto answer = call("app_version");
  EXPECT_EQ(answer.outcome, ReplyOutcome::resolved);
  // The reply is a JSON string, quotes included; a change of the application's version has to be
  // made here as well.
  EXPECT_EQ(answer.json, R"("0.1.45")");
}

}  // namespace
}  // namespace zorvik::app
