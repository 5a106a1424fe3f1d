// The storage move on real folders: hard links on one volume, flushed copies onto /dev/shm (a
// tmpfs, another device than the test's folder on disk), re-pointed JSON, rollback, refusals.
#include "storage/storage_move.hpp"
#include "cards/card_sessions.hpp"
#include "core/jobs.hpp"
#include "storage/data_dir.hpp"
#include "storage/move_flag.hpp"
#include "storage/storage_errors.hpp"

#include "storage/move_test_env.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <thread>

namespace zorvik::storage {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct FileState {
  ino_t inode = 0;
  dev_t device = 0;
  struct timespec modified {};
};

FileState state_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return {info.st_ino, info.st_dev, info.st_mtim};
}

class StorageMoveTest : public testing::MoveTest {
 public:
  // Two projects in the default root: p1 with a stored path under the root, a 3 MiB file, a
  // JSON file without paths in its own layout and one that is not JSON; p2 with a link to a
  // folder outside.
  void make_projects() {
    const fs::path root = default_root();
    write_project(root, "p1",
                  {{"title", "ทริป"},
                   {"media", (root / "p1" / "media" / "clip.mp4").string()},
                   {"cover", (root.string() + "-backup/cover.png")}});
    write(root / "p1" / "media" / "clip.mp4", std::string(3 * 1024 * 1024 + 17, 'v'));
    write(root / "p1" / "notes.json", "{ \"z\": 1,   \"a\": \"no paths\" }\n");
    write(root / "p1" / "broken.json", "{ \"" + root.string() + "\": ");
    fs::create_directories(root / "p1" / "empty");
    write_project(root, "p2", {{"list", {(root / "p2" / "a.png").string()}}});
    write(root / "p2" / "a.png", "png");
    write(temp() / "outside" / "kept.bin", "outside");
    fs::create_directory_symlink(temp() / "outside", root / "p2" / "linked");
  }

  // p1's project.json as the move leaves it under `new_root`: keys sorted, two-space indent.
  std::string repointed_p1(const fs::path& new_root) const {
    const json expected = {{"schemaVersion", 1},
                           {"envelopeVersion", 1},
                           {"kind", "project"},
                           {"savedAt", 5},
                           {"data",
                            {{"title", "ทริป"},
                             {"media", (new_root / "p1" / "media" / "clip.mp4").string()},
                             {"cover", default_root().string() + "-backup/cover.png"}}}};
    return expected.dump(2);
  }

  // Everything the old root held, by relative path.
  std::map<std::string, std::string> snapshot(const fs::path& root) const {
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
      if (it->is_symlink()) {
        files[fs::relative(it->path(), root).string()] =
            "-> " + fs::read_symlink(it->path()).string();
        it.disable_recursion_pending();
      } else if (it->is_regular_file()) {
        files[fs::relative(it->path(), root).string()] = read(it->path());
      } else {
        files[fs::relative(it->path(), root).string() + "/"] = "";
      }
    }
    return files;
  }
};

TEST_F(StorageMoveTest, SameVolumeLinksEveryFileAndCopiesNoData) {
  make_projects();
  const fs::path clip = default_root() / "p1" / "media" / "clip.mp4";
  const auto clip_before = state_of(clip);
  const auto notes_before = state_of(default_root() / "p1" / "notes.json");
  const auto project_before = state_of(default_root() / "p1" / "project.json");

  testing::RecordingSink events;
  const auto moved = storage_move((temp() / "disk").string(), events);
  ASSERT_TRUE(moved) << moved.error();
  const fs::path target = temp() / "disk" / "Zorvik";
  EXPECT_EQ(json::parse(to_json(*moved).dump()), json({{"bytes", moved->bytes},
                                                       {"leftovers", json::array()},
                                                       {"projects", 2},
                                                       {"root", target.string()}}));
  EXPECT_EQ(to_json(*moved).begin().key(), "root");

  // Same inodes: the data never moved. The re-pointed project.json is a new file.
  EXPECT_EQ(state_of(target / "p1" / "media" / "clip.mp4").inode, clip_before.inode);
  EXPECT_EQ(state_of(target / "p1" / "notes.json").inode, notes_before.inode);
  EXPECT_NE(state_of(target / "p1" / "project.json").inode, project_before.inode);
  EXPECT_EQ(read(target / "p1" / "project.json"), repointed_p1(target));
  EXPECT_TRUE(fs::is_directory(target / "p1" / "empty"));
  EXPECT_FALSE(fs::exists(target / "p2" / "linked")) << "links are not moved";
  EXPECT_EQ(read(temp() / "outside" / "kept.bin"), "outside") << "nor is what they point to";

  EXPECT_FALSE(fs::exists(default_root())) << "the emptied old root goes too";
  EXPECT_EQ(read(data_dir() / "storage.json"),
            "{\n  \"projectsRoot\": " + json(target.string()).dump() + "\n}");
  EXPECT_EQ(projects_root(), target);
  EXPECT_FALSE(storage_move_running());
  EXPECT_EQ(names_in(target), (std::vector<std::string>{"p1", "p2"}));
}

TEST_F(StorageMoveTest, AcrossVolumesCopiesWithOrderedProgressAndRepointsJson) {
  make_projects();
  std::string shm_pattern = "/dev/shm/zorvik-move-XXXXXX";
  ASSERT_NE(::mkdtemp(shm_pattern.data()), nullptr);
  const fs::path shm = shm_pattern;
  struct RemoveAfter {
    fs::path path;
    ~RemoveAfter() {
      std::error_code ignored;
      fs::remove_all(path, ignored);
    }
  } remove_after{shm};
  ASSERT_NE(state_of(shm).device, state_of(temp()).device);

  const fs::path root = default_root();
  const auto clip_before = state_of(root / "p1" / "media" / "clip.mp4");
  const std::string notes = read(root / "p1" / "notes.json");
  const std::string broken = read(root / "p1" / "broken.json");
  const std::string p2_project = read(root / "p2" / "project.json");

  testing::RecordingSink events;
  const auto moved = storage_move(shm.string(), events);
  ASSERT_TRUE(moved) << moved.error();
  const fs::path target = shm / "Zorvik";

  // copy… then finish, then cleanup, with counts that only grow.
  const auto sent = events.events();
  ASSERT_GE(sent.size(), 3u);
  std::uint64_t last_bytes = 0;
  std::uint64_t last_files = 0;
  std::vector<std::string> phases;
  for (const auto& [name, payload] : sent) {
    EXPECT_EQ(name, "storage-move-progress");
    EXPECT_EQ(payload.size(), 5u);
    EXPECT_EQ(payload["totalBytes"], moved->bytes);
    EXPECT_EQ(payload["totalFiles"], 6);
    EXPECT_GE(payload["doneBytes"].get<std::uint64_t>(), last_bytes);
    EXPECT_GE(payload["doneFiles"].get<std::uint64_t>(), last_files);
    last_bytes = payload["doneBytes"];
    last_files = payload["doneFiles"];
    if (phases.empty() || phases.back() != payload["phase"]) {
      phases.push_back(payload["phase"]);
    }
  }
  EXPECT_EQ(phases, (std::vector<std::string>{"copy", "finish", "cleanup"}));
  EXPECT_EQ(sent.back().second["doneBytes"], moved->bytes);
  EXPECT_EQ(sent.back().second["doneFiles"], 6);

  // Copies on the other device, with the source's modification time.
  const auto clip_after = state_of(target / "p1" / "media" / "clip.mp4");
  EXPECT_EQ(clip_after.device, state_of(shm).device);
  EXPECT_EQ(clip_after.modified.tv_sec, clip_before.modified.tv_sec);
  EXPECT_EQ(clip_after.modified.tv_nsec, clip_before.modified.tv_nsec);
  EXPECT_EQ(fs::file_size(target / "p1" / "media" / "clip.mp4"), 3u * 1024 * 1024 + 17);

  EXPECT_EQ(read(target / "p1" / "project.json"), repointed_p1(target));
  EXPECT_EQ(read(target / "p1" / "notes.json"), notes) << "no old path: byte for byte";
  EXPECT_EQ(read(target / "p1" / "broken.json"), broken) << "not JSON: byte for byte";
  EXPECT_NE(read(target / "p2" / "project.json"), p2_project);
  EXPECT_EQ(json::parse(read(target / "p2" / "project.json"))["data"]["list"][0],
            (target / "p2" / "a.png").string());
  EXPECT_FALSE(fs::exists(default_root()));
  EXPECT_EQ(projects_root(), target);
}

TEST_F(StorageMoveTest, FailedCopyRollsBackCompletely) {
  make_projects();
  write(data_dir() / "storage.json", "{}");
  fs::create_directories(temp() / "disk");
  const auto before = snapshot(default_root());

  MoveHooks hooks;
  hooks.before_file = [](const fs::path& relative) {
    return relative == "a.png" ? std::make_error_code(std::errc::io_error) : std::error_code();
  };
  testing::RecordingSink events;
  const auto moved = storage_move((temp() / "disk").string(), events, hooks);
  EXPECT_EQ(testing::error_of(moved),
            move_copy_failed_text("a.png", std::make_error_code(std::errc::io_error).message()));
  EXPECT_TRUE(testing::error_of(moved).starts_with("คัดลอก a.png ไม่ได้ ("));

  EXPECT_EQ(snapshot(default_root()), before);
  EXPECT_TRUE(names_in(temp() / "disk").empty()) << "staging and the made target are gone";
  EXPECT_EQ(read(data_dir() / "storage.json"), "{}");
  EXPECT_EQ(projects_root(), default_root());
  EXPECT_FALSE(storage_move_running());
}

// A job without a project folder may still start during a move (only project jobs are held
// back); the move looks once more right before it switches roots and undoes itself.
TEST_F(StorageMoveTest, JobThatAppearsBeforeTheSwitchRollsTheMoveBack) {
  make_projects();
  const auto before = snapshot(default_root());
  std::optional<core::JobGuard> late_job;
  MoveHooks hooks;
  hooks.before_switch = [&] {
    EXPECT_FALSE(core::job_register("p1-job", default_root() / "p1"))
        << "project jobs are held back while the move runs";
    auto registered = core::job_register("late-download");
    ASSERT_TRUE(registered);
    late_job.emplace(std::move(*registered));
  };
  testing::RecordingSink events;
  const auto moved = storage_move((temp() / "disk").string(), events, hooks);
  EXPECT_EQ(testing::error_of(moved), kMoveBusy);
  EXPECT_EQ(snapshot(default_root()), before);
  EXPECT_FALSE(fs::exists(temp() / "disk" / "Zorvik"));
  EXPECT_FALSE(fs::exists(data_dir() / "storage.json"));
  EXPECT_EQ(projects_root(), default_root());

  late_job.reset();
  EXPECT_TRUE(storage_move((temp() / "disk").string(), events)) << "and can run again later";
}

TEST_F(StorageMoveTest, OfTwoConcurrentMovesOneRunsAndTheOtherIsRefused) {
  make_projects();
  std::promise<void> entered;
  std::promise<void> release;
  auto released = release.get_future().share();
  MoveHooks hooks;
  hooks.before_file = [&, first = true](const fs::path&) mutable {
    if (std::exchange(first, false)) {
      entered.set_value();
      released.wait();
    }
    return std::error_code();
  };
  testing::RecordingSink events;
  auto running = std::async(
      std::launch::async, [&] { return storage_move((temp() / "disk").string(), events, hooks); });
  entered.get_future().wait();

  testing::RecordingSink other_events;
  EXPECT_EQ(testing::error_of(storage_move((temp() / "other").string(), other_events)),
            kMoveAlreadyRunning);
  EXPECT_EQ(testing::error_of(storage_moving_guard()), kStorageMovingMessage);
  release.set_value();
  const auto moved = running.get();
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(projects_root(), temp() / "disk" / "Zorvik");
  EXPECT_TRUE(other_events.events().empty());
  EXPECT_FALSE(fs::exists(temp() / "other"));
}

TEST_F(StorageMoveTest, RefusedWhileAJobOrACardEncodeRuns) {
  make_projects();
  testing::RecordingSink events;
  {
    auto job = core::job_register("render-1");
    ASSERT_TRUE(job);
    EXPECT_EQ(testing::error_of(storage_move((temp() / "disk").string(), events)), kMoveBusy);
  }
  core::SubprocessOptions options;
  options.program = "cat";
  options.stdin_mode = core::StdinMode::pipe;
  auto encoder = core::Subprocess::start(std::move(options));
  ASSERT_TRUE(encoder);
  ASSERT_TRUE(cards::CardSessionRegistry::instance().add(
      "card-1", std::make_shared<cards::CardSession>(
                    cards::CardEncoder{std::move(*encoder), temp() / "partial.mp4"})));
  EXPECT_EQ(testing::error_of(storage_move((temp() / "disk").string(), events)), kMoveBusy);
  EXPECT_TRUE(cards::cards_cancel_session("card-1"));
  EXPECT_TRUE(events.events().empty());
  EXPECT_EQ(projects_root(), default_root());
}

TEST_F(StorageMoveTest, StaleStagingIsReplacedAndMovingBackWritesAnEmptySetting) {
  make_projects();
  const fs::path target = temp() / "disk" / "Zorvik";
  write(staging_path(target, "p1") / "stale.bin", "left by an interrupted move");
  testing::RecordingSink events;
  ASSERT_TRUE(storage_move((temp() / "disk").string(), events));
  EXPECT_FALSE(fs::exists(target / "p1" / "stale.bin"));
  EXPECT_EQ(names_in(target), (std::vector<std::string>{"p1", "p2"}));

  write(target / "loose.txt", "not a project");
  const auto back = storage_move(default_root().string(), events);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(read(data_dir() / "storage.json"), "{}");
  EXPECT_EQ(projects_root(), default_root());
  EXPECT_EQ(names_in(target), std::vector<std::string>{"loose.txt"})
      << "an old root with something else in it stays";
  EXPECT_EQ(read(default_root() / "p1" / "project.json"), repointed_p1(default_root()));
}

}  // namespace
}  // namespace zorvik::storage
