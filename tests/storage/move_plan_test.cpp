// Storage information and the move plan: where the projects are, what a move would take, and
// every refusal of the chosen folder, in the order the checks run.
#include "storage/move_plan.hpp"
#include "core/current_executable.hpp"
#include "storage/data_dir.hpp"
#include "storage/paths.hpp"
#include "storage/storage_errors.hpp"

#include "storage/move_test_env.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace zorvik::storage {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class MovePlanTest : public testing::MoveTest {};

TEST_F(MovePlanTest, FreshInstallationShowsTheDefaultRootNotYetMade) {
  const auto info = storage_info();
  ASSERT_TRUE(info) << info.error();
  const json reply = core::record::write(*info);
  EXPECT_EQ(reply["root"], default_root().string());
  EXPECT_EQ(reply["isDefault"], true);
  EXPECT_EQ(reply["exists"], false);
  EXPECT_TRUE(reply["freeBytes"].is_number_unsigned());
  EXPECT_EQ(reply["projects"], 0);
  EXPECT_EQ(core::record::write(*info).dump().find("\"root\""),
            1u);  // members in their declared order
}

// The current root is a custom one whose last name is "Zorvik", so that a chosen folder can be
// the root itself, lie inside it or hold it.
TEST_F(MovePlanTest, ChosenFolderRefusalsInCheckOrder) {
  const fs::path root = temp() / "Zorvik" / "old" / "Zorvik";
  write(data_dir() / "storage.json", json({{"projectsRoot", root.string()}}).dump());
  write_project(root, "p1", json::object());
  write(temp() / "afile", "x");
  fs::create_directories(temp() / "taken" / "Zorvik" / "p1");
  const auto executable = core::current_executable();
  ASSERT_TRUE(executable);

  struct Case {
    std::string folder;
    std::string message;
  };
  const Case cases[] = {
      {"", std::string(kMoveFolderInvalid)},
      {"   ", std::string(kMoveFolderInvalid)},
      {"relative/folder", std::string(kMoveFolderInvalid)},
      {(temp() / "x" / ".." / "y").string(), std::string(kMoveFolderInvalid)},
      {root.string(), std::string(kMoveSameRoot)},
      {"  " + root.string() + "/  ", std::string(kMoveSameRoot)},
      {(root / "inner").string(), std::string(kMoveInsideRoot)},
      {temp().string(), std::string(kMoveContainsRoot)},
      {(temp() / "systemp" / "x").string(), std::string(kMoveForbiddenFolder)},
      {executable->parent_path().string(), std::string(kMoveForbiddenFolder)},
      {(temp() / "afile").string(), std::string(kMoveNotFolder)},
      {(temp() / "taken").string(), move_project_exists_text("p1")},
  };
  for (const auto& c : cases) {
    const auto plan = storage_plan(c.folder);
    EXPECT_EQ(testing::error_of(plan), c.message) << "folder: " << c.folder;
  }
  EXPECT_EQ(move_project_exists_text("p1"),
            "โฟลเดอร์ที่เลือกมีโปรเจกต์รหัสเดียวกันอยู่แล้ว (p1) เลือกโฟลเดอร์อื่น");

  // "/" always exists here; a drive that is gone shows only through the metadata reader.
  const auto nothing_exists = [](const fs::path&) -> std::optional<PathInfo> {
    return std::nullopt;
  };
  EXPECT_EQ(testing::error_of(resolve_move_target((temp() / "gone").string(), nothing_exists)),
            kMoveNoDrive);
  for (const auto& folder : {temp(), temp() / "taken" / "Zorvik"}) {
    for (const auto& name : names_in(folder)) {
      EXPECT_FALSE(name.starts_with(".zorvik-write-test-"))
          << "the write probe stays in " << folder;
    }
  }
}

TEST_F(MovePlanTest, TargetIsTheChosenFolderOrItsZorvikFolder) {
  write_project(default_root(), "p1", json::object());
  const auto plan_of = [](const fs::path& folder) {
    auto plan = storage_plan(folder.string());
    EXPECT_TRUE(plan) << plan.error();
    return plan ? plan->target : std::string();
  };
  EXPECT_EQ(plan_of(temp() / "disk"), (temp() / "disk" / "Zorvik").string());
  EXPECT_EQ(plan_of(temp() / "disk" / "zorvik"), (temp() / "disk" / "zorvik").string());

  // Back to the default folder from a custom root: the default folder itself.
  const fs::path custom = temp() / "custom" / "Zorvik";
  write_project(custom, "p2", json::object());
  replace_projects_root(custom);
  EXPECT_EQ(plan_of(default_root()), default_root().string());
}

// A folder the user chose may hold their own folders, some with names like project ids and our
// folder names inside: only a folder holding the store's `project.json` is a project, in the
// count, in the plan and in what a move would take.
TEST_F(MovePlanTest, OnlyAFolderWithTheProjectDocumentIsAProject) {
  const fs::path videos = temp() / "Videos" / "zorvik";
  write(videos / "notes.txt", "mine");
  write(videos / "clips" / "cut.mp4", "mine");
  write(videos / "clips" / "info.json", "{}");
  write(videos / "clips" / ".render" / "old" / "x.mp4", "mine");
  write(videos / "footage" / "media" / "y.mp4", "mine");
  write(videos / "2024" / "renders" / "final.mp4", "mine");
  write(temp() / "elsewhere" / "project.json", "{}");
  fs::create_directory_symlink(temp() / "elsewhere", videos / "linked");
  write_project(videos, "p1", json::object());

  // Chosen from the default root, the folder named like the product holds the user's files, so
  // the projects would go to a fresh folder inside it.
  auto plan = storage_plan(videos.string());
  ASSERT_TRUE(plan) << plan.error();
  EXPECT_EQ(plan->target, (videos / "Zorvik").string());
  // One that holds only projects (or nothing) is the target itself.
  EXPECT_EQ(storage_plan((temp() / "empty" / "ZORVIK").string())->target,
            (temp() / "empty" / "ZORVIK").string());

  replace_projects_root(videos);
  const auto info = storage_info();
  ASSERT_TRUE(info) << info.error();
  EXPECT_EQ(info->projects, 1u);
  const auto moving = resolve_move_target((temp() / "disk").string());
  ASSERT_TRUE(moving) << moving.error();
  EXPECT_EQ(moving->project_ids, std::vector<std::string>{"p1"});
  EXPECT_EQ(moving->files, 1u);
}

TEST_F(MovePlanTest, PlanCountsFilesButNeverFollowsLinks) {
  write_project(default_root(), "p1", json::object());
  write(default_root() / "p1" / "media" / "a.bin", std::string(1000, 'a'));
  write_project(default_root(), "p2", json::object());
  write(default_root() / "p2" / "notes.txt", "12345");
  write(temp() / "big" / "huge.bin", std::string(100000, 'b'));
  fs::create_directory_symlink(temp() / "big", default_root() / "p2" / "linked");
  fs::create_symlink(temp() / "big" / "huge.bin", default_root() / "p2" / "huge.bin");
  write(default_root() / "loose.txt", "not a project");

  const auto plan = resolve_move_target((temp() / "disk").string());
  ASSERT_TRUE(plan) << plan.error();
  EXPECT_EQ(plan->project_ids, (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(plan->files, 4u);
  EXPECT_EQ(plan->bytes, 2 * fs::file_size(default_root() / "p1" / "project.json") + 1000 + 5);
  EXPECT_TRUE(plan->same_volume);
  const json reply = core::record::write(storage_plan_of(*plan));
  EXPECT_EQ(reply["sameVolume"], true);
  EXPECT_EQ(reply["neededBytes"], 0);
  EXPECT_EQ(reply["enoughSpace"], true);
}

TEST(MovePlanSpace, TheMarginDecidesAcrossVolumesOnly) {
  constexpr std::uint64_t kGigabyte = 1'000'000'000;
  struct Case {
    std::uint64_t bytes;
    bool same_volume;
    std::optional<std::uint64_t> free;
    std::uint64_t needed;
    bool enough;
  };
  const Case cases[] = {
      {kGigabyte, false, kGigabyte + kMoveSpaceMarginBytes - 1, kGigabyte + kMoveSpaceMarginBytes,
       false},
      {kGigabyte, false, kGigabyte + kMoveSpaceMarginBytes, kGigabyte + kMoveSpaceMarginBytes,
       true},
      {kGigabyte, true, 1, 0, true},
      {0, false, 0, 0, true},
      {kGigabyte, false, std::nullopt, kGigabyte + kMoveSpaceMarginBytes, true},
  };
  for (const auto& c : cases) {
    MovePlan plan;
    plan.bytes = c.bytes;
    plan.same_volume = c.same_volume;
    plan.free_known = c.free.has_value();
    plan.free_bytes = c.free.value_or(0);
    const auto reply = storage_plan_of(plan);
    EXPECT_EQ(reply.needed_bytes, c.needed) << c.bytes << " " << c.same_volume;
    EXPECT_EQ(reply.enough_space, c.enough) << c.bytes << " " << c.same_volume;
    EXPECT_EQ(reply.free_bytes, c.free);
    // The move refuses exactly where the plan disables the move.
    EXPECT_EQ(move_space_refusal(plan).has_value(), !c.enough);
  }

  MovePlan short_plan;
  short_plan.bytes = 10 * kGigabyte;
  short_plan.free_known = true;
  short_plan.free_bytes = 5 * kGigabyte;
  EXPECT_EQ(move_space_refusal(short_plan), "พื้นที่ว่างที่ใหม่ไม่พอ ต้องใช้ 10.3 GB แต่ว่างอยู่ 5.0 GB");
}

}  // namespace
}  // namespace zorvik::storage
