/*
 * Checks that open_checked_file opens regular files below a root and gives a distinct refusal for
 * paths that lead outside, are of another kind or don't exist. The first test tries links, "..",
 * folders and a pipe on a real tree. The second shows that the descriptor stays with the file that
 * was opened, even after another file has taken its name.
 */
#include "core/checked_file.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace zorvik::core {
namespace {

namespace fs = std::filesystem;
using testing::ScopedTempFolder;

TEST(CheckedFile, OnlyARegularFileBelowTheRootOpensAndItsRealPathIsKept) {
  const ScopedTempFolder temp;
  // The opened file reports its real path, so the expected paths must be free of links too;
  // otherwise a temporary folder reached through a link would fail the comparison.
  const fs::path top = fs::canonical(temp.path());
  const fs::path root = top / "root";
  fs::create_directories(root / "sub");
  std::ofstream(root / "sub" / "a.txt") << "inside";
  std::ofstream(top / "secret.txt") << "outside";
  fs::create_symlink(root / "sub" / "a.txt", root / "to-inside.txt");
  fs::create_symlink(top / "secret.txt", root / "to-outside.txt");
  fs::create_symlink(top, root / "up");
  // Opening a pipe for reading normally waits for a writer, and there is none here, so a plain
  // blocking open would hang the test.
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0600), 0);

  // A link the root holds that stays inside is the file it leads to.
  for (const auto& name :
       {root / "sub" / "a.txt", root / "to-inside.txt", root / "sub" / ".." / "sub" / "a.txt"}) {
    SCOPED_TRACE(name);
    const auto opened = open_checked_file(root, name);
    ASSERT_TRUE(opened);
    // The direct name, the link and the path with ".." all lead to one file and must report the
    // same path.
    EXPECT_EQ(opened->path, root / "sub" / "a.txt");
    EXPECT_EQ(opened->size(), 6u);
    // Descriptors 0 to 2 are the places of standard input, output and error, which an opened file
    // must not take.
    EXPECT_GT(opened->fd.get(), 2);
    EXPECT_EQ(read_head_at(opened->fd.get(), 3), "ins");
    // Reading starts at the beginning again after the first read, and a limit above the file's
    // size gives the whole file.
    EXPECT_EQ(read_head_at(opened->fd.get(), 100), "inside");
  }
  const struct {
    fs::path path;
    CheckedFileRefusal refusal;
  } refused[] = {
      {root / "to-outside.txt", CheckedFileRefusal::outside},
      {root / "up" / "secret.txt", CheckedFileRefusal::outside},
      {root / ".." / "secret.txt", CheckedFileRefusal::outside},
      {root, CheckedFileRefusal::outside},
      {root / "sub", CheckedFileRefusal::not_regular},
      {root / "pipe", CheckedFileRefusal::not_regular},  // answered at once, never waited on
      {root / "gone.txt", CheckedFileRefusal::missing},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.path);
    const auto opened = open_checked_file(root, c.path);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error(), c.refusal);
  }
  EXPECT_EQ(open_checked_file(top / "no-root", root / "sub" / "a.txt").error(),
            CheckedFileRefusal::missing);
}

TEST(CheckedFile, TheDescriptorReadsTheFileItOpenedAfterItsNameIsTaken) {
  const ScopedTempFolder temp;
  const fs::path root = fs::canonical(temp.path());
  std::ofstream(root / "a.txt") << "checked";
  std::ofstream(root / "other.txt") << "renamed over it";
  const auto opened = open_checked_file(root, root / "a.txt");
  ASSERT_TRUE(opened);
  // The name now belongs to the other file, so opening a.txt by path would read "renamed over it".
  fs::rename(root / "other.txt", root / "a.txt");
  EXPECT_EQ(read_head_at(opened->fd.get(), 100), "checked");
  // Opening the descriptor's path under /proc reaches the file it holds, although that file no
  // longer has a name in the folder.
  std::ifstream through(descriptor_path(opened->fd.get()));
  std::string text;
  std::getline(through, text);
  EXPECT_EQ(text, "checked");
  EXPECT_EQ(descriptor_path(7), fs::path("/proc/self/fd/7"));
}

}  // namespace
}  // namespace zorvik::core
