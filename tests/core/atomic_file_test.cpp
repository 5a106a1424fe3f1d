/*
 * Runs the file writers and the rename helpers against real temporary folders and judges them by
 * what is left on disk. A write is checked by reading the target back and by listing its folder,
 * where a leftover temporary file would show up as an extra name. The error cases compare the
 * failing step or error code and then check that the files already there kept their content. The
 * last test forks a process that writes without end and kills it, to see that the target still
 * holds one complete version.
 */
#include "core/atomic_file.hpp"

#include "core/file_bytes.hpp"
#include "core/scoped_temp_folder.hpp"
#include "core/unique_fd.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <fstream>
#include <regex>
#include <vector>

namespace zorvik::core {
namespace {

using testing::ScopedTempFolder;

// The order of a directory_iterator is unspecified, so the names are sorted to compare with a
// fixed list. Names that begin with a dot are listed too, and temporary files have such names.
std::vector<std::string> folder_names(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

using Writer = FileWriteResult (*)(const std::filesystem::path&, std::string_view);

TEST(WriteFileReplace, CreatesMissingFoldersAndReplacesWholeFiles) {
  ScopedTempFolder folder;
  const auto target = folder.path() / "a" / "b" / "project.json";
  // The first content is the longer one on purpose: writing "second" over it in place without
  // cutting the file would leave the tail of the old text behind.
  ASSERT_TRUE(write_file_replace(target, "first, longer content").has_value());
  ASSERT_TRUE(write_file_replace(target, "second").has_value());
  EXPECT_EQ(testing::read_file(target), "second");
  EXPECT_EQ(folder_names(target.parent_path()), std::vector<std::string>{"project.json"});
}

TEST(WriteFileReplace, TemporaryNameCarriesNamePidAndClock) {
  const auto temp = replace_temp_path("/data/ไฟล์.json");
  EXPECT_EQ(temp.parent_path(), "/data");
  // regex_match must cover the whole name, so nothing may stand before the leading dot or after
  // ".tmp". For process 123 the name is ".ไฟล์.json.123.", then at least 19 digits, then ".tmp".
  const std::regex shape("\\.ไฟล์\\.json\\." + std::to_string(::getpid()) + "\\.[0-9]{19,}\\.tmp");
  EXPECT_TRUE(std::regex_match(temp.filename().string(), shape)) << temp;
  // The byte 0xFF can't occur in UTF-8, so this name can't be carried over as text; the temporary
  // name then uses "file" in its place.
  EXPECT_TRUE(replace_temp_path("/data/\xff.bin").filename().string().starts_with(".file."));
}

TEST(WriteFileReplace, FailuresNameTheirStepAndLeaveNoTemporaryFile) {
  ScopedTempFolder folder;
  // The target is a folder holding a file: the rename is refused.
  const auto busy = folder.path() / "busy";
  // A rename can't put a plain file over a folder, so this target gets as far as the last step
  // before it fails.
  std::filesystem::create_directories(busy);
  std::ofstream(busy / "keep") << "kept";
  // A file where a folder is needed.
  const auto blocker = folder.path() / "blocker";
  std::ofstream(blocker) << "x";

  const struct {
    std::filesystem::path target;
    FileWriteStep step;
  } cases[] = {
      {"", FileWriteStep::no_parent_folder},
      {"/", FileWriteStep::no_parent_folder},
      {blocker / "inner" / "f.json", FileWriteStep::create_folder},
      {busy, FileWriteStep::replace},
  };
  for (const auto& c : cases) {
    const auto result = write_file_replace(c.target, "data");
    // An ASSERT, because the lines below read error(), which needs a result without a value.
    ASSERT_FALSE(result.has_value()) << c.target;
    EXPECT_EQ(result.error().step, c.step) << c.target;
    // A path without a parent folder is turned down with no system error text to show; the other
    // two steps must carry one.
    EXPECT_EQ(result.error().os_text().empty(), c.step == FileWriteStep::no_parent_folder);
  }
  // The temporary file for "busy" would lie beside it, in this folder, so two names here mean it
  // was removed after the refused rename.
  EXPECT_EQ(folder_names(folder.path()), (std::vector<std::string>{"blocker", "busy"}));
  EXPECT_EQ(testing::read_file(busy / "keep"), "kept");
}

TEST(WriteFileReplaceIn, WritesInTheOpenFolderWhereverItsPathLeadsNow) {
  ScopedTempFolder folder;
  std::filesystem::create_directories(folder.path() / "before");
  // The descriptor stands for the folder itself and not for its name, so it keeps leading to the
  // same folder after the rename below.
  const UniqueFd folder_fd(::open((folder.path() / "before").c_str(), O_PATH | O_DIRECTORY));
  ASSERT_TRUE(folder_fd);
  // Renamed away and a link put in its place: the write still lands in the folder opened.
  std::filesystem::rename(folder.path() / "before", folder.path() / "after");
  std::filesystem::create_directories(folder.path() / "elsewhere");
  std::filesystem::create_directory_symlink(folder.path() / "elsewhere", folder.path() / "before");
  // The path "before" now leads to "elsewhere". If the writer resolved it again instead of using
  // the descriptor, the file would turn up there and both checks below would fail.
  ASSERT_TRUE(write_file_replace_in(folder_fd.get(), "before", "notes.txt", "text", 0600));
  EXPECT_EQ(testing::read_file(folder.path() / "after" / "notes.txt"), "text");
  EXPECT_TRUE(folder_names(folder.path() / "elsewhere").empty());
  struct stat info {};
  ASSERT_EQ(::stat((folder.path() / "after" / "notes.txt").c_str(), &info), 0);
  // 0077 masks the permission bits of group and others; with the requested mode 0600 none of them
  // may be set.
  EXPECT_EQ(info.st_mode & 0077, 0u);

  // A link in the target's place is replaced, never written through.
  std::ofstream(folder.path() / "victim") << "kept";
  std::filesystem::create_symlink(folder.path() / "victim", folder.path() / "after" / "link.txt");
  // Writing through the link would change "victim". A rename swaps the directory entry itself, so
  // the link goes and its former target keeps its text.
  ASSERT_TRUE(write_file_replace_in(folder_fd.get(), "before", "link.txt", "new"));
  EXPECT_EQ(testing::read_file(folder.path() / "victim"), "kept");
  EXPECT_FALSE(std::filesystem::is_symlink(folder.path() / "after" / "link.txt"));

  // Only a plain name is written; a failed rename leaves no temporary file behind.
  EXPECT_EQ(write_file_replace_in(folder_fd.get(), "before", "a/b", "x").error().step,
            FileWriteStep::no_parent_folder);
  // The folder "busy" stands in the target's place, so the temporary file is written first and the
  // rename then fails.
  std::filesystem::create_directories(folder.path() / "after" / "busy" / "inside");
  const auto refused = write_file_replace_in(folder_fd.get(), "before", "busy", "x");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().step, FileWriteStep::replace);
  EXPECT_EQ(folder_names(folder.path() / "after"),
            (std::vector<std::string>{"busy", "link.txt", "notes.txt"}));
}

TEST(MoveIntoPlace, ReplacesTheTargetWithAFinishedFileOrFolder) {
  ScopedTempFolder folder;
  std::ofstream(folder.path() / "clip.part") << "new";
  std::ofstream(folder.path() / "clip.mp4") << "old";
  // The result is an error code, so false means success here and in the other EXPECT_FALSE checks
  // on moves.
  EXPECT_FALSE(move_into_place(folder.path() / "clip.part", folder.path() / "clip.mp4"));
  EXPECT_EQ(testing::read_file(folder.path() / "clip.mp4"), "new");

  std::filesystem::create_directories(folder.path() / "staging" / "inner");
  // "done" does not exist yet: the whole folder takes the new name, with "inner" still in it.
  EXPECT_FALSE(move_into_place(folder.path() / "staging", folder.path() / "done"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "done" / "inner"));

  // With no source the move must fail before it touches the target, so clip.mp4 still reads "new"
  // afterwards.
  const auto missing = move_into_place(folder.path() / "gone.part", folder.path() / "clip.mp4");
  EXPECT_EQ(missing, std::errc::no_such_file_or_directory);
  EXPECT_EQ(testing::read_file(folder.path() / "clip.mp4"), "new");

  const UniqueFd done(::open((folder.path() / "done").c_str(), O_PATH | O_DIRECTORY));
  // The source is given by path, with AT_FDCWD as the base for a relative one, while "kept.mp4" is
  // looked up in the folder behind the descriptor.
  EXPECT_FALSE(move_into_place_at(AT_FDCWD, folder.path() / "clip.mp4", done.get(), "kept.mp4"));
  EXPECT_EQ(testing::read_file(folder.path() / "done" / "kept.mp4"), "new");
}

TEST(MoveIntoPlaceNew, NeverReplacesAndLeavesTheSourceWhenTheNameIsTaken) {
  ScopedTempFolder folder;
  std::ofstream(folder.path() / "a.part") << "new";
  std::ofstream(folder.path() / "logo.png") << "theirs";
  // Unlike move_into_place, a taken name is an error here, and both files must keep their content
  // so that the caller can try another name.
  EXPECT_EQ(move_into_place_new(folder.path() / "a.part", folder.path() / "logo.png"),
            std::errc::file_exists);
  EXPECT_EQ(testing::read_file(folder.path() / "logo.png"), "theirs");
  EXPECT_EQ(testing::read_file(folder.path() / "a.part"), "new");

  const UniqueFd dir(::open(folder.path().c_str(), O_PATH | O_DIRECTORY));
  EXPECT_FALSE(move_into_place_new_at(dir.get(), "a.part", dir.get(), "logo (2).png"));
  // a.part is gone after the successful move. "logo (2).png" sorts first because a space comes
  // before a dot in byte order.
  EXPECT_EQ(folder_names(folder.path()), (std::vector<std::string>{"logo (2).png", "logo.png"}));
  EXPECT_EQ(testing::read_file(folder.path() / "logo (2).png"), "new");
}

// The content of version `n`: large enough that a kill lands in the middle of a write, and
// self-checking, so a mix of two versions or a cut file is seen.
std::string version_content(int n) {
  std::string body = "version " + std::to_string(n) + "\n";
  // The number is repeated in each line, so a piece of another version anywhere in the body makes
  // the comparison fail.
  while (body.size() < 4 * 1024 * 1024) {
    body += "line of version " + std::to_string(n) + "\n";
  }
  return body + "end " + std::to_string(n) + "\n";
}

// The child sends one byte through the pipe after each finished write. The parent waits for three
// bytes, kills the child, reads the version number from the first line of the target and builds
// that version again to compare the whole file.
TEST(AtomicWriters, AKilledWriterLeavesOneWholeVersion) {
  const Writer whole = [](const std::filesystem::path& target, std::string_view bytes) {
    return write_file_replace(target, bytes);
  };
  const Writer in_folder = [](const std::filesystem::path& target, std::string_view bytes) {
    // The folder is opened anew for each write and closed when the lambda returns, after the write
    // is done.
    const UniqueFd fd(::open(target.parent_path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return write_file_replace_in(fd.get(), target.parent_path(), target.filename(), bytes);
  };
  for (const Writer writer : {whole, in_folder}) {
    ScopedTempFolder folder;
    const auto target = folder.path() / "state.json";
    int progress[2];
    ASSERT_EQ(::pipe(progress), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(progress[0]);
      // The child never leaves this loop except through _exit or the kill, so it doesn't run the
      // rest of the test or the destructor that would remove the parent's temporary folder.
      for (int n = 0;; ++n) {
        if (!writer(target, version_content(n))) {
          ::_exit(1);
        }
        const char done = 'w';
        if (::write(progress[1], &done, 1) != 1) {
          ::_exit(1);
        }
      }
    }
    ::close(progress[1]);
    // Let a few versions land, then kill the writer in the middle of the next one.
    char done = 0;
    // Each read waits for one finished write. The parent has closed its own writing end, so if the
    // child stops early the read returns 0 and the test fails instead of hanging.
    for (int i = 0; i < 3; ++i) {
      ASSERT_EQ(::read(progress[0], &done, 1), 1);
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(progress[0]);
    // True if the signal ended the child; a failed write would have ended it through _exit(1).
    EXPECT_TRUE(WIFSIGNALED(status));

    const std::string content = testing::read_file(target);
    const auto first_line = content.substr(0, content.find('\n'));
    ASSERT_TRUE(first_line.starts_with("version ")) << first_line;
    // "version " is 8 characters long, so "version 12" gives 12.
    const int n = std::stoi(first_line.substr(8));
    // Three bytes were read, so versions 0, 1 and 2 had landed before the kill; the target may
    // hold a later one but not an earlier one.
    EXPECT_GE(n, 2);
    // EXPECT_TRUE on the comparison keeps two texts of over 4 MiB out of the failure message.
    EXPECT_TRUE(content == version_content(n)) << "version " << n << " is not whole";
  }
}

}  // namespace
}  // namespace zorvik::core
