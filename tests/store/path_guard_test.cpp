#include "files/path_guard.hpp"
#include "store_test_env.hpp"

#include <algorithm>

namespace zorvik::files {
namespace {

class PathGuardTest : public testing::StoreTest {};

TEST_F(PathGuardTest, ProjectPathGuard) {
  const auto base = temp() / "root";
  std::filesystem::create_directories(base / "p1" / "render");
  std::filesystem::create_directories(temp() / "outside");
  std::filesystem::create_directory_symlink(temp() / "outside", base / "escape");
  std::filesystem::create_directory_symlink(base / "p1", temp() / "alias");
  std::filesystem::create_directories(temp() / "outside" / "sub");
  std::filesystem::create_directories(temp() / "elsewhere");
  std::filesystem::create_directory_symlink(temp() / "elsewhere", temp() / "outside" / "away");
  std::filesystem::create_directory_symlink(base, base / "to-root");
  std::filesystem::create_directory_symlink(temp(), base / "to-above");
  std::filesystem::create_directory_symlink(temp() / "outside", base / "p1" / "away");
  const auto canonical_base = std::filesystem::canonical(base);
  const auto outside = std::filesystem::canonical(temp() / "outside");

  EXPECT_EQ(project_path_guard(base, (base / "p1").string()), canonical_base / "p1");
  EXPECT_EQ(project_path_guard(base, (base / "p1" / "render").string()),
            canonical_base / "p1" / "render");
  // A link from outside that leads into the root names the folder it leads to.
  EXPECT_EQ(project_path_guard(base, (temp() / "alias").string()), canonical_base / "p1");
  // A project folder that is itself a link is a project: the folder it leads to and what lies
  // below that folder.
  EXPECT_EQ(project_path_guard(base, (base / "escape").string()), outside);
  EXPECT_EQ(project_path_guard(base, (base / "escape" / "sub").string()), outside / "sub");
  EXPECT_EQ(project_path_guard(base, (base / "." / "escape" / "").string()), outside);

  const struct {
    std::string folder;
    std::string message;
  } refused[] = {
      {"root/p1", "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม"},
      {"C:projects\\p", "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม"},
      {"", "ต้องระบุโฟลเดอร์โปรเจกต์เป็น path เต็ม"},
      {(base / "missing").string(), "ไม่พบโฟลเดอร์: " + (base / "missing").string()},
      {base.string(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      {(base / "p1" / ".." / "..").string(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      {(temp() / "outside").string(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      {"/", "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      // Links below a project that lead out of it, or out of the linked project's folder.
      {(base / "p1" / "away").string(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      {(base / "escape" / "away").string(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      {(base / "escape" / "..").string(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      {(base / ".." / "outside").string(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      // A project link that leads back to the root, or above it, is no project.
      {(base / "to-root").string(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      {(base / "to-above").string(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      {(base / "to-above" / "outside").string(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
  };
  for (const auto& c : refused) {
    const auto result = project_path_guard(base, c.folder);
    ASSERT_FALSE(result) << c.folder;
    EXPECT_EQ(result.error(), c.message) << c.folder;
  }
  EXPECT_EQ(project_path_guard(temp() / "no-base", (base / "p1").string()).error(),
            "ไม่พบโฟลเดอร์ข้อมูลของแอป");
}

TEST_F(PathGuardTest, ValidateRelPath) {
  const struct {
    const char* in;
    const char* out;
  } cleaned[] = {
      {"a/./b.png", "a/b.png"}, {"a\\b\\c.png", "a/b/c.png"}, {"./x", "x"},
      {"a//b/", "a/b"},         {"ไทย/รูป.png", "ไทย/รูป.png"},
  };
  for (const auto& c : cleaned) {
    EXPECT_EQ(validate_rel_path(c.in), std::filesystem::path(c.out)) << c.in;
  }
  for (const char* bad : {"../x.png", "a/../../x", "/x.png", "\\x.png", "\\\\server\\share\\x",
                          "C:/x.png", "c:x.png", ".", "./", "a/.."}) {
    const auto result = validate_rel_path(bad);
    ASSERT_FALSE(result) << bad;
    EXPECT_EQ(result.error(), std::string("path ไม่ถูกต้อง: ") + bad);
  }
  EXPECT_EQ(validate_rel_path("").error(), "ไม่ได้ระบุชื่อไฟล์");
}

TEST_F(PathGuardTest, ExtensionForComparison) {
  const struct {
    const char* path;
    const char* ext;
  } cases[] = {{"clip.MP4", "mp4"},
               {"dir.d/a.Tar.GZ", "gz"},
               {".cache", ""},
               {"noext", ""},
               {"..", ""},
               {"a.", ""},
               {"/x/y/..cache", "cache"},
               {"a.\xff", "\xEF\xBF\xBD"}};
  for (const auto& c : cases) {
    EXPECT_EQ(path_ext_lower(c.path), c.ext) << c.path;
  }
}

TEST_F(PathGuardTest, WriteViaPart) {
  const auto project = temp() / "project";
  std::filesystem::create_directories(project);
  const std::filesystem::path rel = "new/dir/a.png";
  ASSERT_TRUE(write_via_part(project, rel, "first"));
  ASSERT_TRUE(write_via_part(project, rel, "second"));
  EXPECT_EQ(read(project / rel), "second");
  EXPECT_EQ(names_in(project / "new" / "dir"), std::vector<std::string>{"a.png"});

  std::filesystem::create_directories(project / "blocked.png" / "inside");
  const auto refused = write_via_part(project, "blocked.png", "x");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().starts_with("บันทึกไฟล์ไม่ได้: ")) << refused.error();
  EXPECT_FALSE(std::filesystem::exists(project / "blocked.part"));

  write(project / "file", "x");
  const auto no_folder = write_via_part(project, "file/a.png", "x");
  ASSERT_FALSE(no_folder);
  EXPECT_TRUE(no_folder.error().starts_with("สร้างโฟลเดอร์ไม่ได้: ")) << no_folder.error();

  // Neither a folder nor a temporary file that is a link out of the project is written through.
  write(temp() / "victim", "kept");
  std::filesystem::create_directory_symlink(temp(), project / "out");
  std::filesystem::create_symlink(temp() / "victim", project / "trap.part");
  EXPECT_EQ(write_via_part(project, "out/b.png", "x").error(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์");
  EXPECT_TRUE(write_via_part(project, "trap.png", "x").error().starts_with("บันทึกไฟล์ไม่ได้: "));
  EXPECT_EQ(read(temp() / "victim"), "kept");
  EXPECT_FALSE(std::filesystem::exists(temp() / "b.png"));
  EXPECT_FALSE(std::filesystem::exists(project / "trap.png"));
}

TEST_F(PathGuardTest, WalkFilesFollowsLinksButEndsOnACycle) {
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
  std::sort(relative.begin(), relative.end());
  EXPECT_EQ(relative,
            (std::vector<std::string>{"a.txt", "dangling", "linked/c.txt", "sub/deep/b.txt"}));
  EXPECT_TRUE(walk_files(temp() / "missing").empty());
}

}  // namespace
}  // namespace zorvik::files
