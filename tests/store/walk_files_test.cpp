/*
 * Builds a small tree with nested, empty and linked folders, then checks which paths walk_files
 * returns for it and for a root that does not exist.
 */
#include "files/walk_files.hpp"
#include "store_test_env.hpp"

#include <algorithm>

namespace zorvik::files {
namespace {

class WalkFilesTest : public testing::StoreTest {};

TEST_F(WalkFilesTest, FollowsLinksButEndsOnACycle) {
  const auto top = temp() / "top";
  write(top / "a.txt", "a");
  write(top / "sub" / "deep" / "b.txt", "b");
  std::filesystem::create_directories(top / "empty");
  write(temp() / "elsewhere" / "c.txt", "c");
  std::filesystem::create_directory_symlink(temp() / "elsewhere", top / "linked");
  std::filesystem::create_directory_symlink(top, top / "sub" / "loop");
  std::filesystem::create_symlink(temp() / "gone", top / "dangling");

  auto found = walk_files(top);
  std::vector<std::string> relative;
  for (const auto& path : found) {
    relative.push_back(path.lexically_relative(top).string());
  }
  // Sorting keeps the walk's order out of the comparison, while a path listed twice would still
  // fail it.
  std::sort(relative.begin(), relative.end());
  EXPECT_EQ(relative,
            (std::vector<std::string>{"a.txt", "dangling", "linked/c.txt", "sub/deep/b.txt"}));
  EXPECT_TRUE(walk_files(temp() / "missing").empty());
}

}  // namespace
}  // namespace zorvik::files
