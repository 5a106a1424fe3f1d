/*
 * Checks that paths are opened or created only below a given root folder. PathWithin compares
 * paths as text, while the BeneathTest cases work on a real tree with links that lead out of it.
 * Those cases run twice, once for each setting of use_nofollow_walk_for_testing, and must give the
 * same answers both times.
 */
#include "core/beneath.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <fstream>

namespace zorvik::core {
namespace {

using testing::ScopedTempFolder;

// "/a/bc" begins with the text "/a/b" but is a different name, so a plain prefix comparison would
// wrongly accept it. A path counts as within itself, and a slash at the end of the parent changes
// nothing.
TEST(PathWithin, ComparesWholeNames) {
  const struct {
    const char* child;
    const char* parent;
    bool within;
  } cases[] = {
      {"/a/b/c", "/a/b", true}, {"/a/b", "/a/b", true}, {"/a/b", "/a/b/", true},
      {"/a/bc", "/a/b", false}, {"/a", "/a/b", false},  {"/x/b", "/a/b", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_within(c.child, c.parent), c.within) << c.child << " in " << c.parent;
  }
}

class BeneathTest : public ::testing::TestWithParam<bool> {
 protected:
  // "outside" lies next to the root in the same temporary folder, so the links "out" and "secret"
  // lead to things that exist: a refusal can't come from a missing target. The root is opened last
  // because its folder must exist first.
  void SetUp() override {
    use_nofollow_walk_for_testing(GetParam());
    std::filesystem::create_directories(root() / "a" / "b");
    std::filesystem::create_directories(folder_.path() / "outside");
    std::ofstream(root() / "a" / "b" / "file.txt") << "inside";
    std::ofstream(folder_.path() / "outside" / "secret") << "outside";
    std::filesystem::create_directory_symlink(folder_.path() / "outside", root() / "out");
    std::filesystem::create_symlink(folder_.path() / "outside" / "secret", root() / "secret");
    root_fd_ = UniqueFd(::open(root().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  }
  // The setting outlives the fixture object, so it is put back for the tests that run afterwards.
  void TearDown() override { use_nofollow_walk_for_testing(false); }

  std::filesystem::path root() const { return folder_.path() / "root"; }

  // Members are destroyed in reverse order, so the descriptor is closed before the temporary
  // folder is removed.
  ScopedTempFolder folder_;
  UniqueFd root_fd_;
};

TEST_P(BeneathTest, OpensBelowTheRootAndRefusesEveryWayOut) {
  EXPECT_TRUE(open_beneath(root_fd_.get(), "a/b/file.txt", O_RDONLY));
  // An empty path means the root itself.
  EXPECT_TRUE(open_folder_beneath(root_fd_.get(), "", false));
  // The path "a/../../root/a/b/file.txt" ends at a file inside, but climbs above the root on its
  // way, and that alone is refused. An absolute path is refused as well, not read as relative to
  // the root.
  const struct {
    const char* rel;
    std::errc error;
  } refused[] = {
      {"out/secret", std::errc::cross_device_link},
      {"secret", std::errc::cross_device_link},
      {"a/../../root/a/b/file.txt", std::errc::cross_device_link},
      {"/etc/passwd", std::errc::cross_device_link},
      {"a/missing", std::errc::no_such_file_or_directory},
  };
  for (const auto& c : refused) {
    const auto opened = open_beneath(root_fd_.get(), c.rel, O_RDONLY);
    ASSERT_FALSE(opened) << c.rel;
    EXPECT_EQ(opened.error(), c.error) << c.rel;
  }
}

TEST_P(BeneathTest, MakesMissingFoldersOnlyInsideTheRoot) {
  ASSERT_TRUE(open_folder_beneath(root_fd_.get(), "a/new/deeper", true));
  EXPECT_TRUE(std::filesystem::is_directory(root() / "a" / "new" / "deeper"));
  const auto through_link = open_folder_beneath(root_fd_.get(), "out/made", true);
  ASSERT_FALSE(through_link);
  EXPECT_EQ(through_link.error(), std::errc::cross_device_link);
  // Looks at the real folder behind the link: the refusal must come before anything is made there.
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "outside" / "made"));
}

TEST_P(BeneathTest, OpenInsideTellsMissingFromOutside) {
  const auto inside = open_inside(root(), root() / "a" / "b" / "file.txt", O_RDONLY);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->path, std::filesystem::canonical(root() / "a/b/file.txt"));
  EXPECT_EQ(open_inside(root(), root() / "secret", O_RDONLY).error(), InsideRefusal::outside);
  // The root itself counts as outside here, whereas path_within accepts equal paths.
  EXPECT_EQ(open_inside(root(), root(), O_PATH).error(), InsideRefusal::outside);
  EXPECT_EQ(open_inside(root(), root() / "nothing", O_RDONLY).error(), InsideRefusal::missing);
  // A root that doesn't exist is reported as missing, even though the path asked for exists.
  EXPECT_EQ(open_inside(root() / "nothing", root() / "a", O_PATH).error(), InsideRefusal::missing);
}

INSTANTIATE_TEST_SUITE_P(BothWalks, BeneathTest, ::testing::Bool());

}  // namespace
}  // namespace zorvik::core
