#include "core/temp_output.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>

namespace zorvik::core {
namespace {

namespace fs = std::filesystem;
using testing::ScopedTempFolder;

std::string text_of(const fs::path& path) {
  std::ifstream file(path);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(TempOutput, FixedNamesKeepTheStemAndStepAroundFilesThatAreNotOurs) {
  EXPECT_EQ(fixed_temp_path("/v/clip.mp4", "part.mp4"), fs::path("/v/clip.part.mp4"));
  EXPECT_EQ(fixed_temp_path("/v/clip.final.mov", "part.mp4"), fs::path("/v/clip.final.part.mp4"));

  ScopedTempFolder folder;
  const auto target = folder.path() / "clip.mp4";
  std::ofstream(folder.path() / "clip.part.mp4") << "not ours";
  // A link in the way is never written through, even to a file of its own name.
  std::ofstream(folder.path() / "outside.txt") << "outside";
  fs::create_symlink(folder.path() / "outside.txt", folder.path() / "clip.part-1.mp4");
  {
    auto part = TempOutput::create(target, "part.mp4", TempNaming::fixed);
    ASSERT_TRUE(part) << part.error().message();
    EXPECT_EQ(part->path(), folder.path() / "clip.part-2.mp4");
    EXPECT_TRUE(fs::is_regular_file(part->path()));
  }
  // Dropped without a commit: only our file is gone.
  EXPECT_FALSE(fs::exists(folder.path() / "clip.part-2.mp4"));
  EXPECT_EQ(text_of(folder.path() / "clip.part.mp4"), "not ours");
  EXPECT_EQ(text_of(folder.path() / "outside.txt"), "outside");
  EXPECT_TRUE(fs::is_symlink(folder.path() / "clip.part-1.mp4"));
}

TEST(TempOutput, CommitReplacesTheTargetAndLeavesNothingBehind) {
  ScopedTempFolder folder;
  const auto target = folder.path() / "poster.jpg";
  std::ofstream(target) << "old";
  auto part = TempOutput::create(target, "part.jpg", TempNaming::per_process, 0600);
  ASSERT_TRUE(part) << part.error().message();
  const auto temp = part->path();
  const std::regex shape("poster\\." + std::to_string(::getpid()) + "-[0-9]+\\.part\\.jpg");
  EXPECT_TRUE(std::regex_match(temp.filename().string(), shape)) << temp;
  struct stat info {};
  ASSERT_EQ(::stat(temp.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0077, 0u);

  auto other = TempOutput::create(target, "part.jpg", TempNaming::per_process);
  ASSERT_TRUE(other);
  EXPECT_NE(other->path(), temp);

  std::ofstream(temp) << "new";
  EXPECT_FALSE(part->commit());
  EXPECT_TRUE(part->path().empty());
  EXPECT_EQ(text_of(target), "new");
  other->remove();
  EXPECT_EQ(fs::directory_iterator(folder.path())->path(), target);
}

TEST(TempOutput, AFolderThatRefusesItGivesTheSystemsError) {
  ScopedTempFolder folder;
  const auto missing =
      TempOutput::create(folder.path() / "gone" / "a.wav", "part.wav", TempNaming::per_process);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), std::errc::no_such_file_or_directory);

  // A failed commit keeps the file ours, removed when dropped.
  {
    auto part = TempOutput::create(folder.path() / "a.wav", "part.wav", TempNaming::fixed);
    ASSERT_TRUE(part);
    fs::create_directories(folder.path() / "a.wav" / "full");
    EXPECT_TRUE(part->commit());
    EXPECT_TRUE(fs::is_regular_file(folder.path() / "a.part.wav"));
  }
  EXPECT_FALSE(fs::exists(folder.path() / "a.part.wav"));
}

TEST(TempOutputAt, StaysInItsFolderWhenThePathIsSwappedForALink) {
  ScopedTempFolder folder;
  fs::create_directories(folder.path() / "cut");
  fs::create_directories(folder.path() / "outside");
  const UniqueFd cut(::open((folder.path() / "cut").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(cut);
  std::ofstream(folder.path() / "outside" / "k.mov") << "outside";

  auto part = TempOutputAt::create(cut.get(), "k.mov", "part.mov", TempNaming::per_process, 0600);
  ASSERT_TRUE(part) << part.error().message();
  const std::regex shape("k\\." + std::to_string(::getpid()) + "-[0-9]+\\.part\\.mov");
  EXPECT_TRUE(std::regex_match(part->name().string(), shape)) << part->name();
  auto other = TempOutputAt::create(cut.get(), "k.mov", "part.mov", TempNaming::per_process);
  ASSERT_TRUE(other);
  EXPECT_NE(other->name(), part->name());

  // The folder's path now leads out; a child program writing to the output's path and the
  // commit both still land in the folder that was opened.
  fs::rename(folder.path() / "cut", folder.path() / "moved");
  fs::create_directory_symlink(folder.path() / "outside", folder.path() / "cut");
  const std::string command = "printf new > '" + part->child_path().string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_FALSE(part->commit());
  EXPECT_TRUE(part->name().empty());
  EXPECT_EQ(text_of(folder.path() / "moved" / "k.mov"), "new");
  EXPECT_EQ(text_of(folder.path() / "outside" / "k.mov"), "outside");

  // Never over a taken name when asked so; the file stays ours and goes when dropped.
  EXPECT_EQ(other->commit_as_new("k.mov"), std::errc::file_exists);
  const fs::path left = folder.path() / "moved" / other->name();
  EXPECT_TRUE(fs::is_regular_file(left));
  { const TempOutputAt dropped = std::move(*other); }
  EXPECT_FALSE(fs::exists(left));
  EXPECT_EQ(part_path("/m/model.bin"), fs::path("/m/model.bin.part"));
}

// A copy made exclusively through the fixed naming takes the download's own "<target>.part",
// whatever the target's extension, and is numbered before the ".part" when that name is taken.
TEST(TempOutput, ThePartSuffixNamesTheDownloadsPartPath) {
  for (const fs::path target :
       {"/l/clip.mp4", "/l/notes", "/l/archive.tar.gz", "/l/.hidden", "/l/odd.", "/l/a b.MOV"}) {
    EXPECT_EQ(fixed_temp_path(target, part_suffix(target)), part_path(target)) << target;
  }

  ScopedTempFolder folder;
  const auto target = folder.path() / "clip.mp4";
  std::ofstream(part_path(target)) << "another copy";
  auto part = TempOutput::create(target, part_suffix(target), TempNaming::fixed);
  ASSERT_TRUE(part) << part.error().message();
  EXPECT_EQ(part->path(), folder.path() / "clip.mp4-1.part");
}

}  // namespace
}  // namespace zorvik::core
