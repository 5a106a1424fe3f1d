// The storage commands through the real test host: two projects written by the store, planned,
// moved to a new root, and listed from there.
#include "core/scoped_temp_folder.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <future>
#include <string>
#include <string_view>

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
                                                .environment = {{"TMPDIR", host_tmp.path()}},
                                                .args = {"--test-dialogs"}});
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
  host.pick_in_dialog("open", chosen);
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

  // The way back: the original folder is gone, so no folder dialog can pick it; the info names
  // it, and the plan and the move take it as it is, without a "Zorvik" folder inside.
  EXPECT_EQ(info["value"]["defaultRoot"], old_root.string());
  const auto back_plan = host.invoke("storage_plan", {{"folder", old_root.string()}});
  ASSERT_EQ(back_plan["ok"], true) << back_plan.dump();
  EXPECT_EQ(back_plan["value"]["target"], old_root.string());
  EXPECT_EQ(back_plan["value"]["projects"], 2);
  const auto back = host.invoke("storage_move", {{"folder", old_root.string()}});
  ASSERT_EQ(back["ok"], true) << back.dump();
  EXPECT_EQ(back["value"]["root"], old_root.string());
  for (const std::string id : {"trip", "talk"}) {
    EXPECT_TRUE(fs::exists(old_root / id / "project.json")) << id;
  }
  EXPECT_FALSE(fs::exists(target));
  const auto home = host.invoke("storage_info");
  EXPECT_EQ(home["value"]["root"], old_root.string());
  EXPECT_EQ(home["value"]["isDefault"], true);

  // Only the default root goes without the dialog: another folder the page only names does not.
  const fs::path named = host.root() / "elsewhere";
  EXPECT_EQ(host.invoke("storage_move", {{"folder", named.string()}}),
            json({{"ok", false}, {"error", "ใช้ได้เฉพาะโฟลเดอร์ที่เลือกในหน้าต่างเลือกโฟลเดอร์"}}));
  EXPECT_FALSE(fs::exists(named));
}

// Whether a line of the event stream says that the test point `point` was reached.
bool reached(const json& line, std::string_view point) {
  return line["event"] == "test://point" && line["payload"]["point"] == point;
}

// A project write that has found its folder and not yet written it, held there by a test point,
// when a move starts: the move waits for it, so the edit is in the new root once both are done
// (and is not written into the old root after the move staged it).
TEST(TestHostStorage, AStoreWritePausedBeforeItsRenameEndsUpInTheNewRoot) {
  testing::ScopedTempFolder host_tmp;
  auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                .temp_prefix = "storage-host",
                                                .environment = {{"TMPDIR", host_tmp.path()}},
                                                .args = {"--test-points", "--test-dialogs"}});
  ASSERT_TRUE(started) << started.error();
  const auto& host = **started;
  const auto save = [&](const std::string& title) {
    return host.invoke("store_write_project",
                       {{"id", "pa"}, {"schemaVersion", 1}, {"data", {{"title", title}}}});
  };
  ASSERT_EQ(save("before")["ok"], true);

  const std::string write_point = "project-write";
  ASSERT_TRUE(host.post_test("/test/pause", {{"point", write_point}}));
  fakes::HostEventStream write_paused(host.port(), [&](const fakes::HostEventStream::Lines& lines) {
    return !lines.empty() && reached(lines.back(), write_point);
  });
  write_paused.wait_ready();
  auto write = std::async(std::launch::async, [&] { return save("the edit"); });
  write_paused.lines();

  // Until the move either waits for the write or, were it not to, finishes without it.
  const std::string move_waits = "storage-move-waits-for-writes";
  fakes::HostEventStream move_events(host.port(), [&](const fakes::HostEventStream::Lines& lines) {
    return !lines.empty() && (reached(lines.back(), move_waits) ||
                              lines.back()["payload"].value("phase", "") == "cleanup");
  });
  move_events.wait_ready();
  const fs::path chosen = host.root() / "disk";
  host.pick_in_dialog("open", chosen);
  auto move = std::async(std::launch::async, [&] {
    return host.invoke("storage_move", {{"folder", chosen.string()}});
  });
  const auto& seen = move_events.lines();
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(reached(seen.back(), move_waits)) << seen.back().dump();
  EXPECT_EQ(host.invoke("store_write_project",
                        {{"id", "pb"}, {"schemaVersion", 1}, {"data", json::object()}}),
            json({{"ok", false}, {"error", "กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่"}}))
      << "no write starts while the move waits";
  ASSERT_TRUE(host.post_test("/test/resume", {{"point", write_point}}));

  const auto written = write.get();
  EXPECT_EQ(written["ok"], true) << written.dump();
  const auto moved = move.get();
  ASSERT_EQ(moved["ok"], true) << moved.dump();
  const fs::path target = chosen / "Zorvik";
  EXPECT_EQ(moved["value"]["root"], target.string());
  const auto read_back = host.invoke("store_read_project", {{"id", "pa"}});
  ASSERT_EQ(read_back["ok"], true) << read_back.dump();
  EXPECT_EQ(read_back["value"]["dir"], (target / "pa").string());
  EXPECT_EQ(read_back["value"]["data"], json({{"title", "the edit"}}));
  EXPECT_FALSE(fs::exists(host.data_dir() / "projects"));
}

}  // namespace
}  // namespace zorvik::storage
