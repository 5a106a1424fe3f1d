/*
 * Writes files beneath a project folder and checks what is on disk afterwards: the content, the
 * names left in a folder and the start of the error text. The steps share one project folder, so a
 * listing depends on what the steps before it created.
 */
#include "files/write_beneath.hpp"
#include "store_test_env.hpp"

namespace zorvik::files {
namespace {

class WriteBeneathTest : public testing::StoreTest {};

TEST_F(WriteBeneathTest, WritesWholeFilesAndNeverThroughALinkOut) {
  const auto project = temp() / "project";
  std::filesystem::create_directories(project);
  const std::filesystem::path rel = "new/dir/a.png";
  ASSERT_TRUE(write_file_beneath(project, rel, "first"));
  ASSERT_TRUE(write_file_beneath(project, rel, "second"));
  EXPECT_EQ(read(project / rel), "second");
  // A temporary file left beside the target would show up here as a second name.
  EXPECT_EQ(names_in(project / "new" / "dir"), std::vector<std::string>{"a.png"});

  // A folder that is not empty stands in the target's place, so the file cannot replace it. The
  // listing below also shows that the failed write leaves nothing of its own behind.
  std::filesystem::create_directories(project / "blocked.png" / "inside");
  const auto refused = write_file_beneath(project, "blocked.png", "x");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("บันทึกไฟล์ไม่ได้: ")) << refused.error();
  EXPECT_EQ(names_in(project), (std::vector<std::string>{"blocked.png", "new"}));

  // A plain file stands where the path needs a folder, so the refusal comes from creating the
  // parent.
  write(project / "file", "x");
  const auto no_folder = write_file_beneath(project, "file/a.png", "x");
  ASSERT_FALSE(no_folder);
  EXPECT_TRUE(no_folder.error().starts_with("สร้างโฟลเดอร์ไม่ได้: ")) << no_folder.error();

  // Neither a folder nor a file that is a link out of the project is written through: the link
  // in the target's place is replaced by the new file.
  write(temp() / "victim", "kept");
  std::filesystem::create_directory_symlink(temp(), project / "out");
  std::filesystem::create_symlink(temp() / "victim", project / "trap.png");
  EXPECT_EQ(write_file_beneath(project, "out/b.png", "x").error(),
            "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์");
  ASSERT_TRUE(write_file_beneath(project, "trap.png", "x"));
  EXPECT_EQ(read(temp() / "victim"), "kept");
  // The folder link points at temp() itself, so a write through it would have landed here.
  EXPECT_FALSE(std::filesystem::exists(temp() / "b.png"));
  EXPECT_FALSE(std::filesystem::is_symlink(project / "trap.png"));
  EXPECT_EQ(read(project / "trap.png"), "x");
}

}  // namespace
}  // namespace zorvik::files
