// Deleting a project: its jobs and card encodes stop first (a real ffmpeg encoder), its folder is
// removed through the guarded removal, and shared music and sound files go only when nothing else
// names them.
#include "store/project_delete.hpp"
#include "cards/card_sessions.hpp"
#include "cards/test_encoder.hpp"
#include "core/jobs.hpp"
#include "storage/move_flag.hpp"
#include "store/project_store.hpp"
#include "store/trash.hpp"
#include "store_test_env.hpp"

#include <nlohmann/json.hpp>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <future>
#include <iterator>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace zorvik::store {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Projects are written straight to disk under default_root(), without the store's own writer, so a
// test can give a project any content, broken files and links included.
class ProjectDeleteTest : public testing::StoreTest {
 protected:
  fs::path project(std::string_view id) const { return default_root() / id; }

  // A project whose `project.json` holds `data` in its envelope.
  void make_project(std::string_view id, const json& data) const {
    write(project(id) / "project.json",
          json{{"schemaVersion", 1}, {"kind", "project"}, {"savedAt", 1}, {"data", data}}.dump());
  }
};

TEST_F(ProjectDeleteTest, AMissingFolderIsNoErrorAndTheIdIsCheckedBeforeTheMoveGuard) {
  const auto missing = store_delete_project("never-made");
  ASSERT_TRUE(missing) << missing.error();
  // Comparing the written record fixes the member names and their order along with the values.
  EXPECT_EQ(core::record::write(*missing).dump(),
            R"({"deleted":false,"freedBytes":0,"files":0,"cancelledJobs":0,)"
            R"("sharedRemoved":[],"sharedKept":0,"leftovers":[]})");

  make_project("p1", json::object());
  ASSERT_TRUE(storage::begin_storage_move());
  // The move is on, yet a bad id is reported as such. A valid id gets past that check and meets
  // the move guard.
  EXPECT_EQ(testing::error_of(store_delete_project("a b")), "รหัสโปรเจกต์ไม่ถูกต้อง: a b");
  EXPECT_EQ(testing::error_of(store_delete_project("p1")), "กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่");
  EXPECT_EQ(testing::error_of(store_empty_trash({})), "กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่");
  EXPECT_TRUE(store_trash_info({})) << "measuring is not guarded";
  storage::end_storage_move();
  // The refused deletion must have taken nothing.
  EXPECT_TRUE(fs::exists(project("p1") / "project.json"));
}

// A project folder that is a link leads to someone else's folder: refused, and nothing there is
// removed or stopped.
TEST_F(ProjectDeleteTest, ALinkedProjectFolderIsRefusedWithNothingStopped) {
  const auto elsewhere = temp() / "elsewhere";
  write(elsewhere / "project.json", "{}");
  fs::create_directories(default_root());
  fs::create_directory_symlink(elsewhere, project("p1"));
  // Registered under the folder the link leads to. A deletion that cancelled jobs before checking
  // for the link would find this one and set its flag.
  auto job = core::job_register("p1-render", core::canonical_or_self(project("p1")));
  ASSERT_TRUE(job);

  EXPECT_EQ(testing::error_of(store_delete_project("p1")),
            "ไม่ลบ: " + project("p1").string() + " เป็นทางลัด (symlink) ไปที่อื่น");
  EXPECT_FALSE(job->flag().is_set());
  EXPECT_TRUE(fs::exists(elsewhere / "project.json"));
  // The link stays too, not just what it leads to.
  EXPECT_TRUE(fs::is_symlink(project("p1")));
}

TEST_F(ProjectDeleteTest, CancelsTheProjectsJobsAndWaitsForThemToEnd) {
  make_project("p1", json::object());
  write(project("p1") / "media" / "h1" / "source.json", "{}");
  make_project("p2", json::object());
  // Must keep running: its folder belongs to another project.
  auto other = core::job_register("p2-proxy", core::canonical_or_self(project("p2")));
  ASSERT_TRUE(other);
  // Registered for a folder below the project, so the deletion has to match jobs anywhere inside
  // it, not just at its top.
  auto guard = core::job_register("p1-import", core::canonical_or_self(project("p1") / "media"));
  ASSERT_TRUE(guard);

  std::atomic<bool> folder_there_when_cancelled = false;
  // Atomic because the job's thread writes it while this thread reads it.
  std::atomic<bool> ended = false;
  // The guard moves into the thread, so the registration ends when the job drops it and not when
  // this test returns.
  std::thread job([&, guard = std::move(*guard)]() mutable {
    // wait_for gives true once the flag is set; a timeout just starts another wait.
    while (!guard.flag().wait_for(std::chrono::minutes(1))) {
    }
    // The deletion must not remove the folder under a job that is still winding down.
    folder_there_when_cancelled = fs::exists(project("p1") / "media" / "h1" / "source.json");
    // Set before the guard is dropped. The deletion may go on the moment the guard is gone, so
    // setting it afterwards could let the reply come first.
    ended = true;
    { [[maybe_unused]] const auto dropped = std::move(guard); }
  });

  const auto report = store_delete_project("p1");
  // Read before join(), which would make it true in any case.
  const bool ended_before_reply = ended;
  job.join();
  ASSERT_TRUE(report) << report.error();
  EXPECT_TRUE(report->deleted);
  // The job of p2 is not among the cancelled ones.
  EXPECT_EQ(report->cancelled_jobs, 1u);
  EXPECT_TRUE(ended_before_reply);
  EXPECT_TRUE(folder_there_when_cancelled);
  EXPECT_FALSE(fs::exists(project("p1")));
  EXPECT_FALSE(other->flag().is_set());
  EXPECT_TRUE(fs::exists(project("p2")));
}

TEST_F(ProjectDeleteTest, StopsARunningCardEncodeOfTheProjectOnly) {
  make_project("p1", json::object());
  make_project("p2", json::object());
  fs::create_directories(project("p1") / "cards");
  fs::create_directories(project("p2") / "cards");
  // One registry serves the whole process, so a session added here stays until it is removed.
  auto& registry = cards::CardSessionRegistry::instance();
  pid_t pid = 0;
  // Both projects get an encoder writing into their own cards folder, so the deletion has to pick
  // the right one.
  for (const auto* id : {"p1", "p2"}) {
    auto [encoder, opened] =
        testing::start_test_encoder(fs::canonical(project(id)) / "cards" / "title.mp4");
    ASSERT_TRUE(encoder.encoder.write_stdin(
        std::string(testing::kTestEncoderSide * testing::kTestEncoderSide * 4 * 3, '\x40')));
    // Blocks until the helper's future is ready; the session is registered after that.
    opened.get();
    if (std::string_view(id) == "p1") {
      // Taken now because the encoder is moved into the session below.
      pid = encoder.encoder.pid();
    }
    ASSERT_TRUE(registry.add(std::string("card-") + id,
                             std::make_shared<cards::CardSession>(std::move(encoder))));
  }

  const auto report = store_delete_project("p1");
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(registry.find("card-p1"), nullptr);
  // Signal 0 sends nothing and just asks whether the process exists. An ended child that was not
  // waited for still exists, so the failure shows that it was collected too.
  EXPECT_NE(::kill(pid, 0), 0) << "the encoder was stopped and collected";
  EXPECT_FALSE(fs::exists(project("p1")));
  EXPECT_TRUE(report->leftovers.empty());

  ASSERT_NE(registry.find("card-p2"), nullptr);
  EXPECT_TRUE(fs::exists(project("p2") / "cards" / "title.mp4"));
  // Ends the other encoder, which the shared registry would otherwise keep beyond this test.
  EXPECT_TRUE(cards::cards_cancel_session("card-p2"));
}

TEST_F(ProjectDeleteTest, SharedMusicGoesOnlyWhenNothingElseNamesIt) {
  const auto music = data_dir() / "music";
  const auto sfx = data_dir() / "sfx";
  for (const auto* name : {"own.mp3", "own.mp3.license.json", "shared.mp3", "sub/nested.mp3"}) {
    write(music / name, "sound");
  }
  write(sfx / "pop.wav", "pop");
  // A folder whose name looks like a sound file; it must not be taken for one.
  fs::create_directories(music / "folder.mp3");
  write(temp() / "outside.mp3", "theirs");
  fs::create_symlink(temp() / "outside.mp3", music / "link.mp3");
  // p1 names its sounds in several spellings: padded with spaces, with "//./" inside, and nested
  // in an object. The entries for the subfolder, the music folder itself, a folder, a link, a path
  // with ".." and a relative path must cause no removal and leave the counts below unchanged.
  make_project("p1", {{"tracks",
                       {"  " + (music / "own.mp3").string() + " ",
                        music.string() + "//./shared.mp3",
                        {{"sfx", (sfx / "pop.wav").string()}},
                        (music / "sub" / "nested.mp3").string(),
                        music.string(),
                        (music / "folder.mp3").string(),
                        (music / "link.mp3").string(),
                        (music / "gone.mp3").string(),
                        (music / ".." / "music" / "shared.mp3").string(),
                        "music/own.mp3"}}});
  write(project("p1") / "render" / "out.mp4", "12345");
  // This one mention is enough to keep shared.mp3.
  make_project("p2", {{"bed", (music / "shared.mp3").string()}});
  // Channels can name sounds as well, so the search for other users has to go beyond the projects.
  write(data_dir() / "channels.json", json{{"schemaVersion", 1},
                                           {"kind", "channels"},
                                           {"data", {{"jingle", (sfx / "pop.wav").string()}}}}
                                          .dump());

  const auto report = store_delete_project("p1");
  ASSERT_TRUE(report) << report.error();
  // gone.mp3 was not on disk to begin with, yet is listed with the removed ones, as nothing of it
  // remains.
  EXPECT_EQ(report->shared_removed, (std::vector<std::string>{(music / "own.mp3").string(),
                                                              (music / "gone.mp3").string()}));
  EXPECT_EQ(report->shared_kept, 2u) << "shared.mp3 and pop.wav";
  EXPECT_FALSE(fs::exists(music / "own.mp3"));
  // No track names the licence record; it goes along with its sound.
  EXPECT_FALSE(fs::exists(music / "own.mp3.license.json"));
  // The total covers the shared files as well as the project's own; gone.mp3 adds nothing.
  EXPECT_EQ(report->files, 4u) << "project.json, out.mp4, own.mp3 and its licence record";
  for (const auto& kept : {music / "shared.mp3", sfx / "pop.wav", music / "sub" / "nested.mp3",
                           music / "folder.mp3", music / "link.mp3", temp() / "outside.mp3"}) {
    EXPECT_TRUE(fs::exists(kept)) << kept;
  }
}

// What another project names is unknown when its file cannot be read: nothing shared goes.
TEST_F(ProjectDeleteTest, ACorruptOtherProjectKeepsEverySharedFile) {
  const auto music = data_dir() / "music";
  write(music / "a.mp3", "a");
  write(music / "b.mp3", "b");
  // a.mp3 is named twice but counts once, so the report below says 2 and not 3.
  make_project(
      "p1", {(music / "a.mp3").string(), (music / "b.mp3").string(), (music / "a.mp3").string()});
  write(project("p2") / "project.json", "{ not json");

  const auto report = store_delete_project("p1");
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(report->shared_kept, 2u);
  EXPECT_TRUE(report->shared_removed.empty());
  EXPECT_TRUE(fs::exists(music / "a.mp3"));
  EXPECT_TRUE(fs::exists(music / "b.mp3"));
  // The unreadable neighbour protects the shared files but does not stop the deletion of p1
  // itself.
  EXPECT_FALSE(fs::exists(project("p1")));
}

// However deep a project's folders go, it is measured and removed whole, and the report says so.
TEST_F(ProjectDeleteTest, AProjectDeeperThanAnyPathIsDeletedWhole) {
  make_project("p1", json::object());
  // Even with one-letter names, 2100 levels take 4200 bytes, more than the 4096 that Linux accepts
  // in one path, so the tree cannot be removed by full paths.
  make_deep_tree(project("p1") / "render", 2100, "bottom");
  // Measured now, since the file is gone once the report can be checked.
  const auto project_json_size = fs::file_size(project("p1") / "project.json");
  const auto report = store_delete_project("p1");
  ASSERT_TRUE(report) << report.error();
  EXPECT_TRUE(report->deleted);
  EXPECT_TRUE(report->leftovers.empty());
  EXPECT_EQ(report->files, 2u);
  // The 6 bytes are the text "bottom" in the deepest file.
  EXPECT_EQ(report->freed_bytes, project_json_size + 6);
  EXPECT_FALSE(fs::exists(project("p1")));
}

// A file that cannot be removed is reported, and the folder it keeps means the project was not
// deleted; once its `project.json` is gone it is an orphan that the clean-up takes later.
TEST_F(ProjectDeleteTest, AHeldFileIsReportedAndItsFolderLeftForTheCleanUp) {
  make_project("p1", json::object());
  write(project("p1") / "render" / "held.mp4", "1234567");
  write(project("p1") / "media" / "h1" / "proxy.mp4", "123");
  RemovalHooks hooks;
  int pauses = 0;
  hooks.before_unlink = [](const fs::path& path) {
    return path.filename() == "held.mp4" ? std::make_error_code(std::errc::device_or_resource_busy)
                                         : std::error_code();
  };
  const auto project_json_size = fs::file_size(project("p1") / "project.json");

  // A storage move must not stage anything while files are being removed from the projects
  // root: one that begins meanwhile finds the removal under way and waits for it.
  std::vector<bool> move_may_stage;
  const auto move_begins = [&] {
    EXPECT_TRUE(storage::begin_storage_move());
    // A timeout of zero asks without waiting: false while the deletion is still writing to the
    // projects root.
    move_may_stage.push_back(storage::wait_for_project_writes(std::chrono::milliseconds(0)));
    // Ended at once, so the next pause can begin a move again.
    storage::end_storage_move();
  };
  hooks.pause = [&](std::chrono::milliseconds) {
    ++pauses;
    move_begins();
  };

  const auto report = store_delete_project("p1", hooks);
  ASSERT_TRUE(report) << report.error();
  // One pause for each retry of the held file, so move_begins has run six times by now.
  EXPECT_EQ(pauses, 6);
  // The seventh call comes after the reply and is the one that must give true.
  move_begins();
  EXPECT_EQ(move_may_stage, (std::vector<bool>{false, false, false, false, false, false, true}))
      << "and may stage once the deletion is over";
  EXPECT_FALSE(report->deleted) << "its folder is still there";
  EXPECT_EQ(report->leftovers,
            std::vector<std::string>{(project("p1") / "render" / "held.mp4").string()});
  // project.json and the 3 bytes of proxy.mp4; the 7 held bytes are not freed yet.
  EXPECT_EQ(report->freed_bytes, project_json_size + 3);
  EXPECT_EQ(report->files, 2u);

  const auto info = store_trash_info({});
  ASSERT_TRUE(info);
  // The folder no longer has a project.json, so it is counted as an orphan, with the 7 bytes of
  // held.mp4 in it.
  EXPECT_EQ(info->entries, 1u);
  EXPECT_EQ(info->bytes, 7u);
  // No hooks are passed, so the file is no longer held and the clean-up can take it.
  const auto emptied = store_empty_trash({});
  ASSERT_TRUE(emptied) << emptied.error();
  EXPECT_EQ(emptied->freed_bytes, 7u);
  EXPECT_FALSE(fs::exists(project("p1")));
}

// Every file below `folder` with its bytes.
std::map<std::string, std::string> files_below(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    // Folders are passed over, so an empty one would not show in the comparison.
    if (entry.is_regular_file()) {
      std::ifstream in(entry.path(), std::ios::binary);
      // Keyed by the path below `folder`, so the same project gives the same map each time.
      files[entry.path().lexically_relative(folder).string()] =
          std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return files;
}

// A deletion killed at any point, in a child process as the user's system would end the program:
// the next start lists the project whole or not at all, and what is left of it is an orphan the
// clean-up removes.
TEST_F(ProjectDeleteTest, ADeletionKilledAtAnyPointLeavesTheProjectWholeOrUnlisted) {
  // Each project has 41 files, its project.json and 40 sources, so the values run from the first
  // unlink to the last file. The project is made anew in each round.
  for (const int kill_at : {1, 2, 3, 10, 25, 40, 41}) {
    make_project("p1", json{{"title", "ชิมกาแฟ"}});
    for (int i = 0; i < 40; ++i) {
      write(project("p1") / "media" / ("h" + std::to_string(i)) / "source.json",
            json{{"n", i}}.dump());
    }
    // Taken before the fork, to compare with what a child killed at the first unlink leaves.
    const auto whole = files_below(project("p1"));

    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      RemovalHooks hooks;
      // The count lives in the hook itself and starts at 0 in each child.
      hooks.before_unlink = [kill_at, unlinks = 0](const fs::path&) mutable {
        // Runs before the unlink, so kill_at - 1 files are gone: with 1 the project is untouched,
        // with 2 one file is missing. SIGKILL cannot be caught, so no destructor or clean-up runs.
        if (++unlinks == kill_at) {
          ::kill(::getpid(), SIGKILL);
        }
        return std::error_code();
      };
      (void)store_delete_project("p1", hooks);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Shows that the child died at the chosen unlink; one that finished the deletion would have
    // exited with 0.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << kill_at;

    storage::forget_projects_root_for_testing();  // the next start
    const auto listed = list_projects(default_root());
    // A half-deleted project must not turn up as a broken one either.
    EXPECT_TRUE(listed.errors.empty()) << kill_at;
    // Nothing was removed, so the project is still listed, and a second, undisturbed deletion has
    // to work.
    if (kill_at == 1) {
      ASSERT_EQ(listed.projects.size(), 1u);
      EXPECT_EQ(files_below(project("p1")), whole) << "killed before anything went";
      ASSERT_TRUE(store_delete_project("p1"));
    } else {
      // This already holds for kill_at 2, after a single unlink, so project.json has to be the
      // first file removed. In any other order a project with missing media would still be listed.
      EXPECT_TRUE(listed.projects.empty()) << kill_at;
      const auto emptied = store_empty_trash({});
      ASSERT_TRUE(emptied) << emptied.error();
      EXPECT_TRUE(emptied->leftovers.empty()) << kill_at;
    }
    // Whichever way the round went, the next one starts without the folder.
    EXPECT_FALSE(fs::exists(project("p1"))) << kill_at;
  }
}

}  // namespace
}  // namespace zorvik::store
