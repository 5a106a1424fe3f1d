// Walking and removing trees through descriptors: deeper than any path can name, with a few
// descriptors open, and never climbing into a folder that is not the one the walk came from.
#include "core/folder_walk.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace zorvik::core {
namespace {

namespace fs = std::filesystem;
using testing::ScopedTempFolder;

// `levels` folders named `name` one inside the other below `top`, and a file "leaf.txt" of
// `leaf_bytes` bytes in the deepest; made through descriptors, since the path to the bottom is
// longer than the system takes.
void make_deep_tree(const fs::path& top, const std::string& name, int levels, int leaf_bytes) {
  UniqueFd folder(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(folder);
  for (int level = 0; level < levels; ++level) {
    ASSERT_EQ(::mkdirat(folder.get(), name.c_str(), 0755), 0) << level;
    folder.reset(::openat(folder.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(folder) << level;
  }
  const UniqueFd leaf(
      ::openat(folder.get(), "leaf.txt", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  ASSERT_TRUE(leaf);
  const std::string bytes(static_cast<std::size_t>(leaf_bytes), 'x');
  ASSERT_EQ(::write(leaf.get(), bytes.data(), bytes.size()), leaf_bytes);
}

int open_descriptor_count() {
  int count = 0;
  DIR* fds = ::opendir("/proc/self/fd");
  while (fds != nullptr && ::readdir(fds) != nullptr) {
    ++count;
  }
  if (fds != nullptr) {
    ::closedir(fds);
  }
  return count;
}

TEST(FolderWalk, WalksAndRemovesATreeDeeperThanAnyPathWithFewDescriptors) {
  ScopedTempFolder temp;
  // Removed here, since the temporary folder's own clean-up goes by paths.
  struct RemoveDeepTree {
    const fs::path& top;
    ~RemoveDeepTree() { (void)remove_tree_at(AT_FDCWD, top / "level"); }
  } remove_deep_tree{temp.path()};
  constexpr int kLevels = 1500;  // 1500 × "level/" is 9000 bytes, over twice PATH_MAX
  static_assert(kLevels * 6 > 2 * PATH_MAX);
  make_deep_tree(temp.path(), "level", kLevels, 7);
  std::ofstream(temp.path() / "top.txt") << "abc";
  ASSERT_EQ(::symlink("/", (temp.path() / "root-link").c_str()), 0);

  const UniqueFd top(::open(temp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(top);
  const int descriptors_before = open_descriptor_count();
  int entered = 0;
  int left = 0;
  int most_descriptors = 0;
  std::size_t deepest = 0;
  std::uint64_t file_bytes = 0;
  std::vector<std::string> others;
  const auto error = walk_folder(
      top.get(), {.enter = [&](const WalkEntry&) -> std::expected<bool, std::error_code> {
                    ++entered;
                    most_descriptors = std::max(most_descriptors, open_descriptor_count());
                    return true;
                  },
                  .entry =
                      [&](const WalkEntry& entry) {
                        if (S_ISREG(entry.info.st_mode)) {
                          file_bytes += static_cast<std::uint64_t>(entry.info.st_size);
                          deepest = std::max(deepest, entry.folder.size());
                        } else {
                          others.emplace_back(entry.name);
                        }
                        return std::error_code();
                      },
                  .leave =
                      [&](const WalkEntry&) {
                        ++left;
                        return std::error_code();
                      }});
  EXPECT_FALSE(error) << error.message();
  EXPECT_EQ(entered, kLevels);
  EXPECT_EQ(left, kLevels);
  EXPECT_EQ(file_bytes, 10u);
  EXPECT_GT(deepest, static_cast<std::size_t>(PATH_MAX))
      << "the leaf's folder, relative to the top";
  EXPECT_EQ(others, std::vector<std::string>{"root-link"}) << "the link is met, not entered";
  EXPECT_LE(most_descriptors, descriptors_before + 3);

  int refused = 0;
  EXPECT_TRUE(remove_tree_at(AT_FDCWD, temp.path() / "level", [&](const fs::path& relative) {
                // The first refusal keeps the leaf, and with it every folder above it.
                return relative.filename() == "leaf.txt" && refused++ == 0
                           ? std::make_error_code(std::errc::device_or_resource_busy)
                           : std::error_code();
              }) == std::errc::device_or_resource_busy);
  EXPECT_TRUE(fs::exists(temp.path() / "level"));
  EXPECT_FALSE(remove_tree_at(AT_FDCWD, temp.path() / "level"));
  EXPECT_FALSE(fs::exists(temp.path() / "level"));
  EXPECT_FALSE(remove_tree_at(top.get(), "root-link")) << "a link goes as itself";
  EXPECT_TRUE(fs::exists("/"));
  EXPECT_FALSE(remove_tree_at(top.get(), "never-there"));
}

// A folder moved away while the walk is inside it: climbing back would land somewhere else, so
// the walk stops there.
TEST(FolderWalk, StopsRatherThanClimbIntoAFolderItDidNotComeFrom) {
  ScopedTempFolder temp;
  fs::create_directories(temp.path() / "a" / "b");
  std::ofstream(temp.path() / "a" / "b" / "file.txt") << "x";
  const UniqueFd top(::open(temp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  ASSERT_TRUE(top);
  std::vector<std::string> left;
  const auto error =
      walk_folder(top.get(), {.entry =
                                  [&](const WalkEntry&) {
                                    // b now sits in the top folder, so its ".." is no longer a.
                                    fs::rename(temp.path() / "a" / "b", temp.path() / "b-moved");
                                    return std::error_code();
                                  },
                              .leave =
                                  [&](const WalkEntry& entry) {
                                    left.emplace_back(entry.name);
                                    return std::error_code();
                                  }});
  EXPECT_EQ(error, std::error_code(ESTALE, std::generic_category()));
  EXPECT_TRUE(left.empty());
}

TEST(FolderTrail, MakesPrivateFoldersOnTheWayDownAndClimbsBack) {
  ScopedTempFolder temp;
  const UniqueFd top(::open(temp.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  auto trail = FolderTrail::start(top.get());
  ASSERT_TRUE(trail);
  EXPECT_FALSE(trail->down("one", 0700));
  EXPECT_FALSE(trail->down("two", 0700));
  EXPECT_EQ(trail->depth(), 2u);
  EXPECT_EQ(trail->down("missing"), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(trail->up());
  EXPECT_FALSE(trail->up());
  EXPECT_EQ(trail->depth(), 0u);
  EXPECT_EQ(trail->up(), std::errc::invalid_argument);
  EXPECT_EQ(fs::status(temp.path() / "one" / "two").permissions(), fs::perms::owner_all);
}

}  // namespace
}  // namespace zorvik::core
