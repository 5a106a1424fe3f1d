// The storage commands through the real test host: two projects written by the store, planned,
// moved to a new root, and listed from there.
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace zorvik::storage {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(TestHostStorage, PlanAndMoveTwoProjectsThenListThemFromTheNewRoot) {
  // The plan refuses targets inside the system's temporary folder, where the host's own
  // folders are made: the host gets a temporary folder of its own.
  testing::ScopedTempFolder host_tmp;
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "storage-host",
                                                .environment = {{"TMPDIR", host_tmp.path()}}});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const fs::path old_root = host.data_dir() / "projects";
  for (const std::string id : {"trip", "talk"}) {
    const auto saved = host.invoke("store_write_project",
                                   {{"id", id},
                                    {"schemaVersion", 2},
                                    {"data", {{"clip", (old_root / id / "a.mp4").string()}}}});
    ASSERT_EQ(saved["ok"], true) << saved.dump();
  }

  const fs::path chosen = host.root() / "disk";
  const fs::path target = chosen / "Zorvik";
  const auto plan = host.invoke("storage_plan", {{"folder", chosen.string()}});
  ASSERT_EQ(plan["ok"], true) << plan.dump();
  EXPECT_EQ(plan["value"]["target"], target.string());
  EXPECT_EQ(plan["value"]["projects"], 2);
  EXPECT_EQ(plan["value"]["files"], 2);
  EXPECT_EQ(plan["value"]["sameVolume"], true);
  EXPECT_EQ(plan["value"]["neededBytes"], 0);
  EXPECT_EQ(plan["value"]["enoughSpace"], true);

  fakes::HostEventStream events(host.port(), [](const fakes::HostEventStream::Lines& lines) {
    return !lines.empty() && lines.back()["payload"].value("phase", "") == "cleanup";
  });
  events.wait_ready();
  const auto moved = host.invoke("storage_move", {{"folder", chosen.string()}});
  ASSERT_EQ(moved["ok"], true) << moved.dump();
  EXPECT_EQ(moved["value"], json({{"root", target.string()},
                                  {"projects", 2},
                                  {"bytes", plan["value"]["bytes"]},
                                  {"leftovers", json::array()}}));
  const auto& sent = events.lines();
  ASSERT_FALSE(sent.empty());
  EXPECT_EQ(sent.back()["event"], "storage-move-progress");

  const auto listed = host.invoke("store_list_projects");
  ASSERT_EQ(listed["ok"], true) << listed.dump();
  const auto& projects = listed["value"]["projects"];
  ASSERT_EQ(projects.size(), 2u);
  for (const auto& project : projects) {
    const std::string id = project["id"];
    EXPECT_EQ(project["dir"], (target / id).string());
    EXPECT_EQ(project["data"]["clip"], (target / id / "a.mp4").string());
  }
  EXPECT_FALSE(fs::exists(old_root));

  const auto info = host.invoke("storage_info");
  ASSERT_EQ(info["ok"], true) << info.dump();
  EXPECT_EQ(info["value"]["root"], target.string());
  EXPECT_EQ(info["value"]["isDefault"], false);
  EXPECT_EQ(info["value"]["projects"], 2);
  const auto again = host.invoke("storage_plan", {{"folder", chosen.string()}});
  EXPECT_EQ(again, json({{"ok", false}, {"error", "งานเก็บอยู่ที่โฟลเดอร์นี้อยู่แล้ว"}}));
}

}  // namespace
}  // namespace zorvik::storage
