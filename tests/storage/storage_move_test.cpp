// The storage move on real folders: hard links on one volume, flushed copies onto /dev/shm (a
// tmpfs, another device than the test's folder on disk), re-pointed JSON, rollback, refusals.
#include "storage/storage_move.hpp"
#include "cards/card_sessions.hpp"
#include "core/base64.hpp"
#include "core/clock.hpp"
#include "core/folder_walk.hpp"
#include "core/jobs.hpp"
#include "core/subprocess.hpp"
#include "core/test_points.hpp"
#include "files/project_files.hpp"
#include "storage/data_dir.hpp"
#include "storage/move_flag.hpp"
#include "storage/move_record.hpp"
#include "storage/paths.hpp"
#include "storage/storage_errors.hpp"

#include "storage/move_test_env.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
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

// A folder on /dev/shm, a tmpfs: another device than the test's folder on disk.
struct ShmFolder {
  fs::path path;
  ShmFolder() {
    std::string pattern = "/dev/shm/zorvik-move-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) {
      path = pattern;
    }
  }
  ShmFolder(const ShmFolder&) = delete;
  ShmFolder& operator=(const ShmFolder&) = delete;
  ~ShmFolder() { (void)core::remove_tree_at(AT_FDCWD, path); }
};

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
  EXPECT_EQ(json::parse(core::record::write(*moved).dump()), json({{"bytes", moved->bytes},
                                                                   {"leftovers", json::array()},
                                                                   {"projects", 2},
                                                                   {"root", target.string()}}));
  EXPECT_EQ(core::record::write(*moved).begin().key(), "root");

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
                    cards::CardSessionState{.encoder = std::move(*encoder),
                                            .part_path = temp() / "partial.mp4",
                                            .out_path = temp() / "card.mp4"})));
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

fs::perms mode_of(const fs::path& path) {
  return fs::symlink_status(path).permissions();
}

// Moved projects stay as private as they were: copies keep each file's permission bits, and the
// folders the move makes (the target, each project, each folder in it) are the user's alone.
TEST_F(StorageMoveTest, FilesKeepTheirModesAndTheMovesFoldersArePrivate) {
  const fs::path root = default_root();
  write_project(root, "p1", {{"media", (root / "p1" / "media" / "a.bin").string()}});
  write(root / "p1" / "media" / "a.bin", "private");
  write(root / "p1" / "media" / "b.bin", "shared with the group");
  fs::permissions(root / "p1" / "project.json", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(root / "p1" / "media" / "a.bin", fs::perms::owner_read | fs::perms::owner_write);
  fs::permissions(root / "p1" / "media" / "b.bin",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const ::mode_t umask_before = ::umask(022);

  ShmFolder shm;
  testing::RecordingSink events;
  const auto across = storage_move(shm.path.string(), events);
  ASSERT_TRUE(across) << across.error();
  const fs::path copied = shm.path / "Zorvik";
  constexpr auto kPrivate = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_EQ(mode_of(copied / "p1" / "media" / "a.bin"), kPrivate);
  EXPECT_EQ(mode_of(copied / "p1" / "media" / "b.bin"), kPrivate | fs::perms::group_read);
  EXPECT_EQ(mode_of(copied / "p1" / "project.json"), kPrivate) << "re-pointed, still private";
  for (const auto& folder : {copied, copied / "p1", copied / "p1" / "media"}) {
    EXPECT_EQ(mode_of(folder), fs::perms::owner_all) << folder;
  }

  // Back onto the disk: links this time, in folders made private the same way.
  const auto back = storage_move((temp() / "disk").string(), events);
  ASSERT_TRUE(back) << back.error();
  const fs::path linked = temp() / "disk" / "Zorvik";
  EXPECT_EQ(mode_of(linked / "p1" / "media" / "b.bin"), kPrivate | fs::perms::group_read);
  EXPECT_EQ(mode_of(linked / "p1" / "project.json"), kPrivate);
  for (const auto& folder : {linked, linked / "p1", linked / "p1" / "media"}) {
    EXPECT_EQ(mode_of(folder), fs::perms::owner_all) << folder;
  }
  ::umask(umask_before);
}

// Each JSON file is re-pointed as soon as it is staged, among the copies and their progress, not
// in a silent pass after the last copy.
TEST_F(StorageMoveTest, JsonFilesAreRepointedAsTheyAreStaged) {
  const fs::path root = default_root();
  write_project(root, "p1", {{"title", "t"}});
  for (const std::string name : {"a.json", "b.json"}) {
    write(root / "p1" / name, nlohmann::json{{"path", (root / "p1" / name).string()}}.dump());
  }
  const fs::path target = temp() / "disk" / "Zorvik";
  std::vector<std::string> staged;
  std::vector<std::string> seen_repointed;
  MoveHooks hooks;
  hooks.before_file = [&](const fs::path& relative) {
    // Whatever was staged before this file is already re-pointed.
    for (const auto& earlier : staged) {
      if (earlier != "project.json") {
        const auto text = read(staging_path(target, "p1") / earlier);
        seen_repointed.push_back(
            json::parse(text)["path"].get<std::string>().starts_with(target.string()) ? earlier
                                                                                      : "");
      }
    }
    staged.push_back(relative.string());
    return std::error_code();
  };
  testing::RecordingSink events;
  const auto moved = storage_move((temp() / "disk").string(), events, hooks);
  ASSERT_TRUE(moved) << moved.error();
  ASSERT_EQ(staged.size(), 3u);
  EXPECT_FALSE(seen_repointed.empty());
  EXPECT_TRUE(std::ranges::none_of(seen_repointed, &std::string::empty));
}

// A move killed while it stages leaves its hidden copies in the chosen folder, and the record of
// where it put them: the next start removes them (and the target the move made), while the old
// root was never touched. A record of a move that still runs is left alone.
TEST_F(StorageMoveTest, TheStagingOfAKilledMoveIsRemovedAtTheNextStart) {
  make_projects();
  const auto before = snapshot(default_root());
  const fs::path target = temp() / "disk" / "Zorvik";
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    MoveHooks hooks;
    hooks.before_file = [staged = 0](const fs::path&) mutable {
      if (++staged == 3) {
        ::kill(::getpid(), SIGKILL);  // as the user's system would end the program mid-copy
      }
      return std::error_code();
    };
    testing::RecordingSink events;
    (void)storage_move((temp() / "disk").string(), events, hooks);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
  ASSERT_TRUE(fs::exists(staging_path(target, "p1")));
  ASSERT_TRUE(fs::exists(data_dir() / kMoveRecordFile));

  // The same record naming a process that runs: another instance of the program mid-move.
  auto record = json::parse(read(data_dir() / kMoveRecordFile));
  const std::string dead_record = record.dump();
  record["pid"] = ::getpid();
  write(data_dir() / kMoveRecordFile, record.dump());
  EXPECT_EQ(remove_dead_move_staging(data_dir()), 0u);
  EXPECT_TRUE(fs::exists(staging_path(target, "p1")));

  write(data_dir() / kMoveRecordFile, dead_record);
  EXPECT_EQ(remove_dead_move_staging(data_dir()), 1u);
  EXPECT_FALSE(fs::exists(temp() / "disk" / "Zorvik")) << "staging gone, and the target it made";
  EXPECT_FALSE(fs::exists(data_dir() / kMoveRecordFile));
  EXPECT_EQ(snapshot(default_root()), before);
  EXPECT_EQ(remove_dead_move_staging(data_dir()), 0u) << "nothing left to do";

  testing::RecordingSink events;
  EXPECT_TRUE(storage_move((temp() / "disk").string(), events)) << "and a new move runs";
  EXPECT_FALSE(fs::exists(data_dir() / kMoveRecordFile)) << "a finished move keeps no record";
}

// Runs a move to `folder` in a child process that is killed, as the user's system would end the
// program, when `kill_at` says so; answers once the child is gone.
void killed_move(const fs::path& folder, const std::function<void(MoveHooks&)>& kill_at) {
  const pid_t child = ::fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    MoveHooks hooks;
    kill_at(hooks);
    testing::RecordingSink events;
    (void)storage_move(folder.string(), events, hooks);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
}

// Killed once every project is in place in the target but before the setting names it: the
// copies under the projects' own names go at the next start with the staging (each only while it
// is the folder the move put there), the old root stays in use, and a new move there runs.
TEST_F(StorageMoveTest, CopiesPutInPlaceByAMoveKilledBeforeItsSwitchAreRemoved) {
  make_projects();
  const auto before = snapshot(default_root());
  const fs::path target = temp() / "disk" / "Zorvik";
  killed_move(temp() / "disk",
              [](MoveHooks& hooks) { hooks.before_switch = [] { ::kill(::getpid(), SIGKILL); }; });
  ASSERT_TRUE(fs::is_directory(target / "p1"));
  ASSERT_TRUE(fs::is_directory(target / "p2"));

  // A folder in the target that is not the one the move put there stays, whatever its name.
  auto record = json::parse(read(data_dir() / kMoveRecordFile));
  ASSERT_EQ(record["placed"].size(), 2u);
  for (auto& placed : record["placed"]) {
    if (placed["id"] == "p2") {
      placed["inode"] = placed["inode"].get<std::uint64_t>() + 1;
    }
  }
  write(data_dir() / kMoveRecordFile, record.dump());

  forget_projects_root_for_testing();  // the next start
  EXPECT_EQ(remove_dead_move_staging(data_dir()), 1u);
  EXPECT_FALSE(fs::exists(target / "p1"));
  EXPECT_TRUE(fs::is_directory(target / "p2"));
  EXPECT_EQ(projects_root(), default_root());
  EXPECT_EQ(snapshot(default_root()), before);

  (void)core::remove_tree_at(AT_FDCWD, target / "p2");
  testing::RecordingSink events;
  const auto moved = storage_move((temp() / "disk").string(), events);
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(moved->projects, 2u);
}

// A root the user chose holds their own folders beside the projects, some named like projects
// and holding folders named like ours: only the project moves, and everything of theirs stays
// where it was, so the old root stays too.
TEST_F(StorageMoveTest, TheUsersFoldersInTheRootAreNeitherMovedNorRemoved) {
  const fs::path videos = temp() / "Videos" / "zorvik";
  const std::vector<fs::path> users = {"notes.txt",           "clips/cut.mp4",
                                       "clips/info.json",     "clips/.render/old/x.mp4",
                                       "footage/media/y.mp4", "2024/renders/final.mp4"};
  for (const auto& file : users) {
    write(videos / file, "the user's");
  }
  write_project(videos, "p1", {{"title", "t"}});
  replace_projects_root(videos);

  testing::RecordingSink events;
  const auto moved = storage_move((temp() / "disk").string(), events);
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_EQ(moved->projects, 1u);
  const fs::path target = temp() / "disk" / "Zorvik";
  EXPECT_EQ(names_in(target), std::vector<std::string>{"p1"});
  for (const auto& file : users) {
    EXPECT_EQ(read(videos / file), "the user's") << file;
  }
  EXPECT_FALSE(fs::exists(videos / "p1"));
}

// Killed while it deletes the old project folders, after its switch: each old folder loses its
// document first, so a half-deleted one is never listed as a project again; the record stays, the
// next start finishes the clean-up (the old root goes once empty), and moving back then runs.
TEST_F(StorageMoveTest, AMoveKilledInItsCleanUpIsFinishedAtTheNextStart) {
  const fs::path target = temp() / "disk" / "Zorvik";
  for (const std::string killed_at : {"p1", "p2"}) {
    SCOPED_TRACE(killed_at);
    make_projects();
    killed_move(temp() / "disk", [&](MoveHooks& hooks) {
      hooks.old_folder_unlisted = [&](const std::string& id) {
        if (id == killed_at) {
          ::kill(::getpid(), SIGKILL);
        }
      };
    });
    ASSERT_TRUE(fs::exists(data_dir() / kMoveRecordFile)) << "kept until the old folders are gone";
    ASSERT_TRUE(fs::is_directory(default_root() / killed_at / "media") ||
                fs::exists(default_root() / killed_at / "a.png"));
    EXPECT_FALSE(fs::exists(default_root() / killed_at / "project.json"));
    EXPECT_EQ(list_project_dirs(default_root()).size(), killed_at == "p1" ? 1u : 0u);

    forget_projects_root_for_testing();  // the next start
    EXPECT_EQ(projects_root(), target);
    EXPECT_EQ(remove_dead_move_staging(data_dir()), killed_at == "p1" ? 2u : 1u);
    EXPECT_FALSE(fs::exists(default_root())) << "every old folder gone, and the empty old root";
    EXPECT_FALSE(fs::exists(data_dir() / kMoveRecordFile));
    EXPECT_EQ(read(target / "p1" / "project.json"), repointed_p1(target));
    EXPECT_EQ(read(target / "p2" / "a.png"), "png");

    testing::RecordingSink events;
    const auto back = storage_move(default_root().string(), events);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back->projects, 2u);
    EXPECT_EQ(back->leftovers, std::vector<std::string>{});
    EXPECT_EQ(read(default_root() / "p1" / "project.json"), repointed_p1(default_root()));
    EXPECT_FALSE(fs::exists(target));
    EXPECT_FALSE(fs::exists(data_dir() / kMoveRecordFile));
    (void)core::remove_tree_at(AT_FDCWD, default_root());
    (void)core::remove_tree_at(AT_FDCWD, temp() / "outside");
  }
}

// A new move that begins before the start-up sweep has read the record of a killed one sweeps
// it first, so the killed move's staging never stays for good; a record of a move that another
// running instance makes refuses the new move.
TEST_F(StorageMoveTest, ANewMoveSweepsWhatAKilledOneLeftBeforeItWritesItsOwnRecord) {
  make_projects();
  const fs::path first = temp() / "first" / "Zorvik";
  killed_move(temp() / "first", [](MoveHooks& hooks) {
    hooks.before_file = [staged = 0](const fs::path&) mutable {
      if (++staged == 3) {
        ::kill(::getpid(), SIGKILL);
      }
      return std::error_code();
    };
  });
  ASSERT_TRUE(fs::exists(staging_path(first, "p1")));
  const std::string killed_record = read(data_dir() / kMoveRecordFile);

  // Another instance of the program, mid-move: its record names a process that runs.
  core::SubprocessOptions sleeper;
  sleeper.program = "sleep";
  sleeper.args = {"600"};
  auto other = core::Subprocess::start(std::move(sleeper));
  ASSERT_TRUE(other);
  auto record = json::parse(killed_record);
  record["pid"] = other->pid();
  record["writtenAt"] = core::unix_nanos_now();
  write(data_dir() / kMoveRecordFile, record.dump());
  testing::RecordingSink events;
  EXPECT_EQ(storage_move((temp() / "second").string(), events).error(), "กำลังย้ายที่เก็บงานอยู่แล้ว");
  EXPECT_TRUE(fs::exists(staging_path(first, "p1")));
  other->kill_group(core::KillMode::immediate);
  (void)other->wait();

  write(data_dir() / kMoveRecordFile, killed_record);
  const auto moved = storage_move((temp() / "second").string(), events);
  ASSERT_TRUE(moved) << moved.error();
  EXPECT_FALSE(fs::exists(temp() / "first" / "Zorvik")) << "the killed move's staging went first";
  EXPECT_FALSE(fs::exists(data_dir() / kMoveRecordFile));
  EXPECT_TRUE(fs::is_directory(temp() / "second" / "Zorvik" / "p1"));
}

// Points reached in this process, for a test to wait on one without timing.
class ReachedPoints {
 public:
  ReachedPoints() {
    core::testing::on_test_point([this](std::string_view name) {
      {
        std::lock_guard lock(mutex_);
        reached_.emplace(name);
      }
      changed_.notify_all();
    });
  }
  ~ReachedPoints() { core::testing::on_test_point({}); }
  ReachedPoints(const ReachedPoints&) = delete;
  ReachedPoints& operator=(const ReachedPoints&) = delete;

  bool reached(std::string_view name) const {
    std::lock_guard lock(mutex_);
    return reached_.contains(name);
  }
  // Waits until `name` is reached or `done` answers true; answers whether it was reached.
  bool wait_for(
      std::string_view name, const std::function<bool()>& done = [] { return false; }) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return reached_.contains(name) || done(); });
    return reached_.contains(name);
  }
  void notify() { changed_.notify_all(); }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::set<std::string, std::less<>> reached_;
};

// A write into a project that passed its check before the move began, paused before it writes:
// the move waits for it rather than staging the project without it, and new writes are refused
// meanwhile, so the written file ends up in the new root.
TEST_F(StorageMoveTest, AMoveWaitsForAProjectWriteUnderWayAndCarriesItsResult) {
  make_projects();
  ReachedPoints points;
  core::testing::pause_at(std::string(kProjectWritePoint));
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "the edit";
  auto write = std::async(std::launch::async, [&] {
    return files::files_write_png((default_root() / "p1").string(), "assets/edit.png",
                                  core::base64_encode(png));
  });
  ASSERT_TRUE(points.wait_for(kProjectWritePoint));

  testing::RecordingSink events;
  std::atomic<bool> move_done{false};
  auto move = std::async(std::launch::async, [&] {
    auto moved = storage_move((temp() / "disk").string(), events);
    move_done = true;
    points.notify();
    return moved;
  });
  // Without the wait the move would run to its end here, with the write still paused.
  EXPECT_TRUE(points.wait_for(kMoveWaitsForWritesPoint, [&] { return move_done.load(); }));
  EXPECT_EQ(testing::error_of(files::files_ensure_dir((default_root() / "p2").string(), "x")),
            kStorageMovingMessage);
  core::testing::resume(kProjectWritePoint);

  const auto written = write.get();
  EXPECT_TRUE(written) << written.error();
  const auto moved = move.get();
  ASSERT_TRUE(moved) << moved.error();
  const fs::path target = temp() / "disk" / "Zorvik";
  EXPECT_EQ(read(target / "p1" / "assets" / "edit.png"), png);
  EXPECT_FALSE(fs::exists(default_root()));
  EXPECT_FALSE(fs::exists(target / "p2" / "x"));
}

// A project holding a tree deeper than any path can name (left by an earlier version, or copied
// in by hand) is planned, staged and removed through descriptors: on one volume and across
// volumes, and nothing of it stays in the old root.
TEST_F(StorageMoveTest, AProjectDeeperThanAnyPathIsPlannedMovedAndRemoved) {
  constexpr int kLevels = 2100;
  for (const bool across : {false, true}) {
    SCOPED_TRACE(across ? "across volumes" : "same volume");
    forget_projects_root_for_testing();
    ::unlink((data_dir() / "storage.json").c_str());
    write_project(default_root(), "p1", {{"title", "deep"}});
    make_deep_tree(default_root() / "p1" / "render", kLevels, "bottom");
    fs::path chosen = temp() / "disk";
    std::optional<ShmFolder> shm;
    if (across) {
      shm.emplace();
      chosen = shm->path;
    }

    const auto plan = storage_plan(chosen.string());
    ASSERT_TRUE(plan) << plan.error();
    EXPECT_EQ(plan->files, 2u);
    EXPECT_EQ(plan->bytes, fs::file_size(default_root() / "p1" / "project.json") + 6);

    testing::RecordingSink events;
    const auto moved = storage_move(chosen.string(), events);
    ASSERT_TRUE(moved) << moved.error();
    EXPECT_TRUE(moved->leftovers.empty());
    EXPECT_FALSE(fs::exists(default_root()));
    const fs::path target = chosen / "Zorvik";

    // The bottom is read back through descriptors, as no path reaches it.
    std::string text;
    int folder = ::open((target / "p1" / "render").c_str(), O_RDONLY | O_DIRECTORY);
    for (int level = 0; level < kLevels && folder >= 0; ++level) {
      const int inner = ::openat(folder, "a", O_RDONLY | O_DIRECTORY);
      ::close(folder);
      folder = inner;
    }
    ASSERT_GE(folder, 0);
    const int file = ::openat(folder, "deep.txt", O_RDONLY);
    ::close(folder);
    ASSERT_GE(file, 0);
    char buffer[16] = {};
    text.assign(buffer, static_cast<std::size_t>(std::max<ssize_t>(0, ::read(file, buffer, 16))));
    ::close(file);
    EXPECT_EQ(text, "bottom");

    EXPECT_FALSE(core::remove_tree_at(AT_FDCWD, target));
  }
}

}  // namespace
}  // namespace zorvik::storage
