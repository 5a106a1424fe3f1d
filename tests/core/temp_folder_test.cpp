/*
 * Makes two TempFolder objects in one scope, checks their names, mode and behaviour on a move,
 * then looks at the disk after the scope has closed to see what went.
 */
#include "core/temp_folder.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>

namespace zorvik::core {
namespace {

namespace fs = std::filesystem;

TEST(TempFolder, IsFreshPrivateAndGoesWithItsOwnerButNeverThroughALink) {
  const testing::ScopedTempFolder temp;
  fs::create_directory(temp.path() / "outside");
  std::ofstream(temp.path() / "outside" / "keep.txt") << "keep";
  fs::path made;
  {
    auto first = TempFolder::create_in(temp.path(), "run-");
    auto second = TempFolder::create_in(temp.path(), "run-");
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->path(), second->path());
    EXPECT_TRUE(first->path().filename().string().starts_with("run-"));
    struct stat info {};
    ASSERT_EQ(::stat(first->path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    fs::create_directories(first->path() / "deep" / "er");
    std::ofstream(first->path() / "deep" / "er" / "left.txt") << "x";
    // Removal that followed this link would delete keep.txt, which lies outside the made folder.
    fs::create_directory_symlink(temp.path() / "outside", first->path() / "link");
    made = first->path();
    // Ownership moves along with the path: `first` is left with an empty one, so the folder has a
    // single owner to remove it.
    TempFolder moved = std::move(*first);
    EXPECT_TRUE(first->path().empty());
    EXPECT_EQ(moved.path(), made);
  }
  EXPECT_FALSE(fs::exists(made));
  // Only `outside` is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1)
      << "both folders went";
  EXPECT_TRUE(fs::exists(temp.path() / "outside" / "keep.txt")) << "the link went, not its target";

  EXPECT_FALSE(TempFolder::create_in(temp.path() / "missing", "run-"));
}

}  // namespace
}  // namespace zorvik::core
