// The data folder's lock: one holder at a time, let go when its holder goes, never handed to a
// child program, and never taken through a link.
#include "app/data_folder_lock.hpp"
#include "core/scoped_temp_folder.hpp"
#include "core/subprocess.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace zorvik::app {
namespace {

using ::zorvik::testing::ScopedTempFolder;
using namespace std::chrono_literals;

TEST(DataFolderLock, OneHolderAtATimeUntilItLetsGo) {
  ScopedTempFolder folder;
  std::optional<DataFolderLock> first;
  {
    auto locked = DataFolderLock::acquire(folder.path(), 0ms);
    ASSERT_TRUE(locked.has_value()) << locked.error().message;
    first.emplace(std::move(*locked));
  }
  struct stat info {};
  ASSERT_EQ(::stat((folder.path() / "instance.lock").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Another open of the file is refused, even in the same process, after the wait.
  auto second = DataFolderLock::acquire(folder.path(), 100ms);
  ASSERT_FALSE(second.has_value());
  EXPECT_TRUE(second.error().held_elsewhere);
  EXPECT_EQ(second.error().message,
            "another Zorvik is running on the data folder " + folder.path().string());

  // A child started while the lock is held does not keep it once its holder lets go.
  core::SubprocessOptions sleeper;
  sleeper.program = "sleep";
  sleeper.args = {"60"};
  auto child = core::Subprocess::start(std::move(sleeper));
  ASSERT_TRUE(child.has_value());
  first.reset();
  auto third = DataFolderLock::acquire(folder.path(), 0ms);
  EXPECT_TRUE(third.has_value()) << (third ? "" : third.error().message);
  child->kill_group(core::KillMode::immediate);
  child->wait();
}

TEST(DataFolderLock, ALinkInPlaceOfTheFileIsNotFollowed) {
  ScopedTempFolder folder;
  std::filesystem::create_symlink(folder.path() / "elsewhere", folder.path() / "instance.lock");
  auto locked = DataFolderLock::acquire(folder.path(), 0ms);
  ASSERT_FALSE(locked.has_value());
  EXPECT_FALSE(locked.error().held_elsewhere);
  EXPECT_TRUE(locked.error().message.starts_with("cannot open ")) << locked.error().message;
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "elsewhere"));
}

}  // namespace
}  // namespace zorvik::app
