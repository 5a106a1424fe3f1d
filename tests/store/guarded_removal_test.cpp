// The one guarded removal: its refusals, its walk that never leaves through a link, and its
// retries with the paths that stay reported.
#include "store/guarded_removal.hpp"
#include "store_test_env.hpp"

#include <array>
#include <chrono>

namespace zorvik::store {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Removals are allowed inside temp()/allowed; temp()/outside, where a test creates it, stands for
// files that must survive. Pauses are recorded instead of slept, so the retry tests take no real
// time.
class GuardedRemovalTest : public testing::StoreTest {
 protected:
  fs::path allowed() const { return temp() / "allowed"; }
  // Returned by value; the temporary lives until the call it is passed to has finished.
  std::array<fs::path, 1> roots() const { return {allowed()}; }

  // Refuses to unlink `name` as a program holding it would, and records each pause.
  RemovalHooks holding(std::string name) {
    RemovalHooks hooks;
    hooks.pause = [this](std::chrono::milliseconds pause) { pauses.push_back(pause); };
    // The hook owns its copy of the name, since it outlives this function. An empty error code
    // lets the unlink go ahead.
    hooks.before_unlink = [name = std::move(name)](const fs::path& path) {
      return path.filename() == name ? std::make_error_code(std::errc::device_or_resource_busy)
                                     : std::error_code();
    };
    return hooks;
  }

  std::vector<std::chrono::milliseconds> pauses;
};

TEST_F(GuardedRemovalTest, RefusesWhatIsNotStrictlyInsideAnAllowedFolder) {
  write(allowed() / "p" / "file.bin", "x");
  write(temp() / "outside" / "file.bin", "x");
  fs::create_directory_symlink(temp() / "outside", allowed() / "link");
  const std::string text = allowed().string();
  // A relative path or one with ".." is refused for its spelling, even when it leads back inside
  // as p/../p does. The allowed folder itself counts as outside, because a target must lie
  // strictly below it.
  const struct {
    fs::path path;
    std::string refusal;
  } cases[] = {
      {"allowed/p", "ไม่ลบ: path ไม่ปลอดภัย (allowed/p)"},
      {allowed() / "p" / ".." / "p", "ไม่ลบ: path ไม่ปลอดภัย (" + text + "/p/../p)"},
      {allowed() / "gone", "ไม่ลบ: ไม่พบ " + text + "/gone (No such file or directory)"},
      {allowed() / "link", "ไม่ลบ: " + text + "/link เป็นทางลัด (symlink) ไปที่อื่น"},
      {allowed(), "ไม่ลบ: " + text + " อยู่นอกโฟลเดอร์ข้อมูลของแอป"},
      {temp() / "outside" / "file.bin",
       "ไม่ลบ: " + (temp() / "outside" / "file.bin").string() + " อยู่นอกโฟลเดอร์ข้อมูลของแอป"},
      // Through a link on the way: the real place is outside.
      {allowed() / "link" / "file.bin", "ไม่ลบ: " + text + "/link/file.bin อยู่นอกโฟลเดอร์ข้อมูลของแอป"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(testing::error_of(check_delete_target(roots(), c.path)), c.refusal) << c.path;
    // The removal has to refuse in the same words as the check alone, so it cannot get by with a
    // weaker test.
    EXPECT_EQ(testing::error_of(remove_tree(roots(), c.path)), c.refusal) << c.path;
  }
  EXPECT_TRUE(fs::exists(temp() / "outside" / "file.bin"));
  EXPECT_TRUE(fs::exists(allowed() / "p" / "file.bin"));

  // A root that does not resolve is skipped; the next one still admits the path.
  const std::array<fs::path, 2> two = {temp() / "missing-root", allowed()};
  // A "." on the way is accepted, unlike "..", and the canonical path no longer has it.
  const auto target = check_delete_target(two, allowed() / "p" / "." / "file.bin");
  ASSERT_TRUE(target) << target.error();
  EXPECT_EQ(target->canonical, fs::canonical(allowed() / "p" / "file.bin"));
  EXPECT_EQ(target->root, fs::canonical(allowed()));
}

TEST_F(GuardedRemovalTest, RemovesAFolderAndLinksInsideItAsLinks) {
  write(allowed() / "p" / "a.bin", "12345");
  write(allowed() / "p" / "media" / "h1" / "b.bin", "123");
  write(temp() / "outside" / "keep.bin", "kept");
  // One link to a folder and one to a file, both leading out of the allowed folder.
  fs::create_directory_symlink(temp() / "outside", allowed() / "p" / "media" / "out");
  fs::create_symlink(temp() / "outside" / "keep.bin", allowed() / "p" / "keep-link");

  // 5 bytes in a.bin and 3 in b.bin. Following the links would add the 4 bytes of keep.bin.
  EXPECT_EQ(tree_size(allowed() / "p").bytes, 8u) << "links count nothing";
  const auto outcome = remove_tree(roots(), allowed() / "p");
  ASSERT_TRUE(outcome) << outcome.error();
  EXPECT_EQ(outcome->bytes, 8u);
  // The two links are removed as well but do not count as files.
  EXPECT_EQ(outcome->files, 2u);
  EXPECT_TRUE(outcome->leftovers.empty());
  EXPECT_FALSE(fs::exists(allowed() / "p"));
  // Shows that the links themselves were unlinked and the walk did not enter the folder behind
  // them.
  EXPECT_EQ(read(temp() / "outside" / "keep.bin"), "kept");
}

TEST_F(GuardedRemovalTest, AHeldFileIsTriedSixTimesThenReported) {
  write(allowed() / "p" / "held.bin", "1234");
  write(allowed() / "p" / "render" / "free.bin", "123456");
  const auto outcome = remove_tree(roots(), allowed() / "p", holding("held.bin"));
  ASSERT_TRUE(outcome) << outcome.error();
  // Each wait is 150 ms longer than the one before, 3150 ms in all before the file is given up.
  EXPECT_EQ(pauses, (std::vector{150ms, 300ms, 450ms, 600ms, 750ms, 900ms}));
  // Leftovers are named by their canonical path, hence the resolved root.
  EXPECT_EQ(outcome->leftovers,
            std::vector<std::string>{(fs::canonical(allowed()) / "p" / "held.bin").string()});
  // The 6 bytes of free.bin; the 4 bytes of the held file are still on disk and not counted.
  EXPECT_EQ(outcome->bytes, 6u);
  EXPECT_EQ(outcome->files, 1u);
  // A held file does not stop the walk: its sibling folder is emptied and removed.
  EXPECT_FALSE(fs::exists(allowed() / "p" / "render"));
}

TEST_F(GuardedRemovalTest, LeftoversAreCappedAtTwenty) {
  // Five more than the cap, and each of them is refused below.
  for (int i = 0; i < 25; ++i) {
    write(allowed() / "p" / ("held" + std::to_string(i)), "x");
  }
  RemovalHooks hooks;
  hooks.pause = [](std::chrono::milliseconds) {};
  hooks.before_unlink = [](const fs::path&) {
    return std::make_error_code(std::errc::device_or_resource_busy);
  };
  const auto outcome = remove_tree(roots(), allowed() / "p", hooks);
  ASSERT_TRUE(outcome);
  // The list stops at the cap, so its length is not the number of files that stayed.
  EXPECT_EQ(outcome->leftovers.size(), kMaxLeftovers);
  EXPECT_EQ(outcome->bytes, 0u);
}

// Another program removing the file between two attempts ends the retries: nothing is left.
TEST_F(GuardedRemovalTest, AFileRemovedByOthersDuringTheRetriesCountsAsRemoved) {
  const auto file = allowed() / "held.bin";
  write(file, "1234");
  // This hook refuses every unlink of the file, so the retries can end early only because the file
  // has gone.
  auto hooks = holding("held.bin");
  // Replaces the recording hook, so it has to record the pause itself.
  hooks.pause = [&](std::chrono::milliseconds pause) {
    pauses.push_back(pause);
    fs::remove(file);
  };
  const auto outcome = remove_tree(roots(), file, hooks);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(pauses, std::vector{150ms});
  EXPECT_TRUE(outcome->leftovers.empty());
  // The size is known although another program did the removal, so it was taken before the file
  // vanished.
  EXPECT_EQ(outcome->bytes, 4u);
  EXPECT_EQ(outcome->files, 1u);
}

}  // namespace
}  // namespace zorvik::store
