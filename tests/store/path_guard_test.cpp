/*
 * Checks the helpers that decide which paths a caller may use. project_path_guard turns a folder
 * named by the caller into its canonical path below a base folder or refuses it, validate_rel_path
 * cleans a relative name or refuses it, and path_ext_lower gives an extension ready for
 * comparison. The guard's cases run on a real tree of folders and links, because its answers
 * depend on where those links lead.
 */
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
  // Sits directly below the base, where a project folder would be.
  std::filesystem::create_directory_symlink(temp() / "outside", base / "escape");
  std::filesystem::create_directory_symlink(base / "p1", temp() / "alias");
  std::filesystem::create_directories(temp() / "outside" / "sub");
  std::filesystem::create_directories(temp() / "elsewhere");
  // A link behind a link: base/escape/away passes through both of them.
  std::filesystem::create_directory_symlink(temp() / "elsewhere", temp() / "outside" / "away");
  std::filesystem::create_directory_symlink(base, base / "to-root");
  std::filesystem::create_directory_symlink(temp(), base / "to-above");
  // Unlike "escape", this one lies inside a real project, so it is refused for where it leads and
  // not for being a link.
  std::filesystem::create_directory_symlink(temp() / "outside", base / "p1" / "away");
  // The guard answers with canonical paths, and temp() may itself lie behind a link.
  const auto canonical_base = std::filesystem::canonical(base);

  EXPECT_EQ(project_path_guard(base, (base / "p1").string()), canonical_base / "p1");
  EXPECT_EQ(project_path_guard(base, (base / "p1" / "render").string()),
            canonical_base / "p1" / "render");
  // A link from outside that leads into the root names the folder it leads to.
  EXPECT_EQ(project_path_guard(base, (temp() / "alias").string()), canonical_base / "p1");
  // A project folder that is itself a link is none, wherever it leads (out of the root, back to
  // it, above it): refused as the store refuses one, naming it as the caller reached it.
  const auto linked = [&](const std::filesystem::path& entry) {
    return entry.string() + " เป็นทางลัด (symlink) ไปที่อื่น ใช้เป็นโฟลเดอร์โปรเจกต์ไม่ได้";
  };

  // Two refusals are told apart. When the entry directly below the base is a link, that entry is
  // named, whatever follows it: escape/sub and escape/.. both name "escape". Otherwise a folder
  // that resolves to the base itself or to a place outside it gets the general text. The entry
  // keeps the caller's spelling, so a "." before it stays in the message.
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
      {(base / ".." / "outside").string(), "เขียนไฟล์ได้เฉพาะในโฟลเดอร์โปรเจกต์"},
      {(base / "escape").string(), linked(base / "escape")},
      {(base / "escape" / "sub").string(), linked(base / "escape")},
      {(base / "." / "escape" / "").string(), linked(base / "." / "escape")},
      {(base / "escape" / "away").string(), linked(base / "escape")},
      {(base / "escape" / "..").string(), linked(base / "escape")},
      {(base / "to-root").string(), linked(base / "to-root")},
      {(base / "to-above").string(), linked(base / "to-above")},
      {(base / "to-above" / "outside").string(), linked(base / "to-above")},
  };
  for (const auto& c : refused) {
    const auto result = project_path_guard(base, c.folder);
    ASSERT_FALSE(result) << c.folder;
    EXPECT_EQ(result.error(), c.message) << c.folder;
  }
  // The folder is a valid one; it is the missing base that is reported, with a text of its own.
  EXPECT_EQ(project_path_guard(temp() / "no-base", (base / "p1").string()).error(),
            "ไม่พบโฟลเดอร์ข้อมูลของแอป");
}

TEST_F(PathGuardTest, ValidateRelPath) {
  // Backslashes count as separators on every platform, and ".", doubled and trailing separators
  // vanish: "a//b/" becomes "a/b".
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
  // ".." is refused even where it would stay inside, as in "a/..". Drive letters are refused with
  // and without a separator after them, and "." and "./" name no file.
  for (const char* bad : {"../x.png", "a/../../x", "/x.png", "\\x.png", "\\\\server\\share\\x",
                          "C:/x.png", "c:x.png", ".", "./", "a/.."}) {
    const auto result = validate_rel_path(bad);
    ASSERT_FALSE(result) << bad;
    // The message quotes the input as given, not a cleaned form.
    EXPECT_EQ(result.error(), std::string("path ไม่ถูกต้อง: ") + bad);
  }
  EXPECT_EQ(validate_rel_path("").error(), "ไม่ได้ระบุชื่อไฟล์");
}

TEST_F(PathGuardTest, ExtensionForComparison) {
  // The extension starts after the last dot, unless that dot is the first character of the name:
  // ".cache" has none, while "..cache" has "cache". Invalid UTF-8 comes back as the replacement
  // character, so the result is valid text.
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

}  // namespace
}  // namespace zorvik::files
