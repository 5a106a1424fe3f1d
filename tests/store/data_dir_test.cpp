/*
 * Checks where the app puts its data and its projects, and the path, listing and move helpers
 * built on that. The fixture gives each test its own tree (temp(), data_dir(), default_root()),
 * and the tests steer the code through environment variables and the text of storage.json. Two
 * pieces of state outlive a single call: the cached projects root, dropped or replaced by a test
 * that needs another one, and the storage-move flag, which has to be ended after it was begun.
 * Failures come back as values whose user-facing text is compared, in full or by its start.
 */
#include "storage/data_dir.hpp"

#include "core/atomic_file.hpp"
#include "core/jobs.hpp"
#include "storage/move_flag.hpp"
#include "storage/open_projects_dir.hpp"
#include "storage/paths.hpp"
#include "storage/storage_errors.hpp"
#include "store_test_env.hpp"

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

namespace zorvik::storage {
namespace {

class DataFolderTest : public testing::StoreTest {};

TEST_F(DataFolderTest, DataFolderFollowsXdgThenHome) {
  EXPECT_EQ(resolve_app_data_dir(), data_dir());
  ::unsetenv("XDG_DATA_HOME");
  // HOME is temp()/home here, so the fallback is that folder followed by .local/share and the
  // app's own name.
  EXPECT_EQ(resolve_app_data_dir(), temp() / "home/.local/share/com.velquorin.zorvik");
  ::setenv("XDG_DATA_HOME", "relative/data", 1);  // invalid by the base-directory rules
  // A relative value is ignored, not joined to the working directory, so the result is the same as
  // with the variable unset.
  EXPECT_EQ(resolve_app_data_dir(), temp() / "home/.local/share/com.velquorin.zorvik");
  ::unsetenv("HOME");
  // With neither variable there is nothing to build a path from. The error must reach callers of
  // projects_root() unchanged, which the comparison below checks.
  EXPECT_FALSE(resolve_app_data_dir());
  const auto root = projects_root();
  ASSERT_FALSE(root);
  EXPECT_EQ(root.error(), resolve_app_data_dir().error());
}

TEST_F(DataFolderTest, ProjectsRootFromTheStorageSetting) {
  const auto custom = temp() / "elsewhere" / "projects";
  const struct {
    const char* name;
    // Full text of storage.json, so a case can also hold something that is not JSON.
    std::optional<std::string> file;  // nothing: no storage.json at all
    // True when the root must be `custom`, false when the setting is unusable and default_root()
    // must be returned.
    bool custom_root;
  } cases[] = {
      {"no file", std::nullopt, false},
      {"spaces around an absolute path", "{\"projectsRoot\": \"  " + custom.string() + "\\t \"}",
       true},
      {"positional form", "[\"" + custom.string() + "\"]", true},
      {"unknown members ignored", "{\"other\": 1, \"projectsRoot\": \"" + custom.string() + "\"}",
       true},
      {"relative name", R"({"projectsRoot": "projects2"})", false},
      {"blank", R"({"projectsRoot": "   "})", false},
      {"empty", R"({"projectsRoot": ""})", false},
      {"number", R"({"projectsRoot": 5})", false},
      {"null", R"({"projectsRoot": null})", false},
      {"empty object", "{}", false},
      {"not JSON", "projectsRoot=/x", false},
      {"JSON followed by text", "{\"projectsRoot\": \"" + custom.string() + "\"} x", false},
      {"not an object", "\"" + custom.string() + "\"", false},
  };
  for (const auto& c : cases) {
    // The root is cached after the first lookup; without this the first case's answer would serve
    // the later ones.
    forget_projects_root_for_testing();
    // Clears what the case before wrote, so a case without text really runs without the file.
    std::filesystem::remove(data_dir() / "storage.json");
    if (c.file) {
      write(data_dir() / "storage.json", *c.file);
    }
    const auto root = projects_root();
    // An unusable setting is no failure: even broken JSON has to give a root, the default one.
    ASSERT_TRUE(root) << c.name;
    EXPECT_EQ(*root, c.custom_root ? custom : default_root()) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(custom));  // a missing custom root is still the root
}

TEST_F(DataFolderTest, ProjectsRootIsCachedUntilTheMoveReplacesIt) {
  ASSERT_EQ(projects_root(), default_root());
  // Written after the first lookup, so the cached default still answers and this text is not read.
  write(data_dir() / "storage.json", "{\"projectsRoot\": \"/somewhere/else\"}");
  EXPECT_EQ(projects_root(), default_root());
  replace_projects_root(temp() / "moved");
  EXPECT_EQ(projects_root(), temp() / "moved");
}

TEST_F(DataFolderTest, OpenProjectsDirCreatesThePrivateDataFolderAndOpensTheRoot) {
  // The opener is passed in, so no file manager starts; the list shows how often it was called and
  // with which folder.
  std::vector<std::filesystem::path> opened;
  const auto result = system_open_projects_dir([&](const std::filesystem::path& folder) {
    opened.push_back(folder);
    return TextStatus();
  });
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(opened, std::vector{default_root()});
  EXPECT_TRUE(std::filesystem::is_directory(default_root()));
  struct stat info {};
  ASSERT_EQ(::stat(data_dir().c_str(), &info), 0);
  // The mask drops the file type bits of st_mode and leaves the permissions: 0700 gives the owner
  // full access and others none.
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  // An error from the opener is handed on word for word, although the folders are in place by
  // then.
  const auto refused = system_open_projects_dir(
      [](const std::filesystem::path&) { return TextStatus(std::unexpected("เปิดโฟลเดอร์ไม่ได้")); });
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "เปิดโฟลเดอร์ไม่ได้");
}

TEST_F(DataFolderTest, OpenProjectsDirReportsARootThatCannotBeCreated) {
  write(temp() / "a-file", "x");
  // The parent is a regular file, so creating the folder fails whatever rights the user running
  // the tests has.
  replace_projects_root(temp() / "a-file" / "projects");
  bool opened = false;
  const auto result = system_open_projects_dir([&](const std::filesystem::path&) {
    opened = true;
    return TextStatus();
  });
  ASSERT_FALSE(result);
  EXPECT_TRUE(result.error().starts_with("สร้างโฟลเดอร์ไม่ได้: ")) << result.error();
  // The opener must not be called for a folder that could not be made.
  EXPECT_FALSE(opened);
}

TEST_F(DataFolderTest, SystemOpenerRunsXdgOpenWithTheFolder) {
  // A stand-in xdg-open writes its argument into a FIFO; reading the FIFO waits for it.
  const auto bin = temp() / "bin";
  std::filesystem::create_directories(bin);
  const auto fifo = temp() / "opened";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // printf '%s' adds no newline, so what is read back equals the path exactly.
  write(bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > '" + fifo.string() + "'\n");
  // The script needs its execute bit to be started through PATH.
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  const std::string old_path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (bin.string() + ":" + old_path).c_str(), 1);

  // This has to return while the script still runs: the script blocks on opening the FIFO until
  // read() below opens the other end, so waiting for its exit would hang. The spaces show that the
  // folder travels as one argument, since "$1" would otherwise end at "folder".
  const auto result = open_folder_with_system(temp() / "folder with space");
  ::setenv("PATH", old_path.c_str(), 1);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(read(fifo), (temp() / "folder with space").string());

  ::setenv("PATH", (temp() / "empty").c_str(), 1);
  // PATH now names a folder without an xdg-open, so the program cannot be started and the call
  // reports it.
  const auto missing = open_folder_with_system(temp());
  ::setenv("PATH", old_path.c_str(), 1);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "เปิดโฟลเดอร์ไม่ได้");
}

TEST_F(DataFolderTest, OwnedWriteFailuresAreWordedByTheirStep) {
  // Core's writer, worded the way the owned files (settings, records, documents) report it.
  const auto text_of = [](const std::filesystem::path& target) {
    // Success gives an empty string, so a write that unexpectedly works fails the comparisons
    // below.
    const auto written = core::write_file_replace(target, "x");
    return written ? std::string() : owned_write_failure_text(written.error());
  };
  EXPECT_EQ(text_of("/"), "ไม่มีโฟลเดอร์ปลายทาง");

  // A folder where the file should go refuses the rename; nothing is left behind.
  const auto blocked = temp() / "blocked";
  write(blocked / "inside", "keep");
  const auto refused = text_of(blocked);
  EXPECT_TRUE(refused.starts_with("บันทึกไฟล์ไม่ได้ (")) << refused;
  // The listing would also show a temporary file that the writer had left beside the target.
  EXPECT_EQ(names_in(temp()), std::vector<std::string>{"blocked"});
  EXPECT_EQ(read(blocked / "inside"), "keep");

  // Created after the listing above, which expects "blocked" as the sole name.
  write(temp() / "plain", "x");
  // "plain" is a file, so "sub" cannot be created below it and the failure belongs to the folder
  // step, not to the save step.
  const auto no_folder = text_of(temp() / "plain" / "sub" / "f");
  EXPECT_TRUE(no_folder.starts_with("สร้างโฟลเดอร์ไม่ได้ (")) << no_folder;
}

TEST_F(DataFolderTest, ComparablePathAppendsMissingNamesToTheResolvedAncestor) {
  std::filesystem::create_directories(temp() / "real");
  std::filesystem::create_directory_symlink(temp() / "real", temp() / "link");
  // temp() may itself lie behind a link, so the expected paths start from the canonical folder.
  const auto canonical_real = std::filesystem::canonical(temp() / "real");
  // "link" exists and resolves to "real"; "a" and "b" do not exist and are appended as they stand.
  EXPECT_EQ(comparable_path(temp() / "link" / "a" / "b"), (canonical_real / "a" / "b").string());
  EXPECT_EQ(comparable_path(temp() / "link"), canonical_real.string());
  EXPECT_EQ(comparable_path("relative-missing"), "relative-missing");
}

TEST_F(DataFolderTest, FreeSpaceOfAFolderStillToBeCreated) {
  // Neither folder exists, so the space is that of the nearest ancestor that does, temp(). This
  // lets a destination be measured before it is created.
  const auto space = disk_free_bytes(temp() / "not" / "yet");
  EXPECT_TRUE(space.known);
  EXPECT_GT(space.bytes, 0u);
  EXPECT_EQ(nearest_existing_ancestor(temp() / "not" / "yet"), temp());
  // No part of this relative path exists, and the answer is "unknown" instead of a number.
  EXPECT_FALSE(disk_free_bytes("relative/nothing").known);
}

// A project folder is a real folder named by a project id that holds the store's document: a
// folder of the user's with such a name, a link, or a folder whose document is a link or a
// folder, is none.
TEST_F(DataFolderTest, ListProjectDirsTakesOnlyRealFoldersHoldingTheDocument) {
  const auto root = temp() / "root";
  // All three hold a document, but a dot or a space is not accepted in a project id, so "abc"
  // alone is listed.
  for (const auto* name : {"abc", "a.b", "with space"}) {
    write(root / name / "project.json", "{}");
  }
  // The letters are fine, but 65 of them are too many for an id.
  write(root / std::string(65, 'x') / "project.json", "{}");
  write(root / "x", "file");
  write(root / "mine" / "media" / "clip.mp4", "the user's");
  // project.json is a folder here, which does not count as a document.
  std::filesystem::create_directories(root / "dirdoc" / "project.json");
  write(temp() / "doc.json", "{}");
  std::filesystem::create_directories(root / "linkdoc");
  std::filesystem::create_symlink(temp() / "doc.json", root / "linkdoc" / "project.json");
  // Leads to a valid project, yet is skipped; following it would list the same folder under two
  // names.
  std::filesystem::create_directory_symlink(root / "abc", root / "lnk");
  EXPECT_EQ(list_project_dirs(root), std::vector<std::string>{"abc"});
  write(root / "B" / "project.json", "{}");
  write(root / "a" / "project.json", "{}");
  // Sorted by byte value: "B" (0x42) comes before "a" (0x61), and "a" before "abc", which it
  // begins.
  EXPECT_EQ(list_project_dirs(root), (std::vector<std::string>{"B", "a", "abc"}));
  EXPECT_TRUE(is_project_folder(root, "abc"));
  EXPECT_FALSE(is_project_folder(root, "mine"));
  EXPECT_FALSE(is_project_folder(root, "lnk"));
  // A root that does not exist yields an empty list, not an error.
  EXPECT_TRUE(list_project_dirs(temp() / "missing").empty());
}

TEST_F(DataFolderTest, MoveFlagRefusesGuardedWritesAndProjectJobs) {
  EXPECT_TRUE(storage_moving_guard());
  ASSERT_TRUE(begin_storage_move());
  EXPECT_FALSE(begin_storage_move());  // a second move is refused
  EXPECT_EQ(storage_moving_guard().error(), "กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่");

  const auto project_job = core::job_register("move-test-project", temp() / "p");
  ASSERT_FALSE(project_job);
  // The code is a C string, so its characters have to be compared, not its address.
  EXPECT_STREQ(project_job.error().code, "busy");
  EXPECT_EQ(project_job.error().message, "กำลังย้ายที่เก็บงาน รอสักครู่แล้วลองใหม่");
  // A refused registration must leave no entry behind.
  EXPECT_EQ(core::running_job_count(), 0u);
  // Without a folder the job belongs to no project. The returned guard is a temporary, so the job
  // ends with this statement.
  EXPECT_TRUE(core::job_register("move-test-other"));  // work outside projects may still start

  // The flag is shared by the whole process; left set, it would refuse the registration below and
  // guarded writes in later tests.
  end_storage_move();
  EXPECT_TRUE(storage_moving_guard());
  EXPECT_TRUE(core::job_register("move-test-project", temp() / "p"));
}

}  // namespace
}  // namespace zorvik::storage
