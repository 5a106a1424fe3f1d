/*
 * Checks how style files are named, exported and imported. Export writes only to a path that a
 * save dialog has recorded, and import hands back the raw text or a message saying why not. The
 * dialog records are shared state, so the export test clears them at its start and end. All files
 * live in a temporary folder, and the wording of the messages is part of what is checked.
 */
#include "animation/style_files.hpp"

#include "core/dialog_paths.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <iterator>

namespace zorvik::animation {
namespace {

namespace fs = std::filesystem;
using zorvik::testing::ScopedTempFolder;

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void saved_in_dialog(const fs::path& path) {
  const std::string text = path.string();
  core::record_dialog_paths(std::span(&text, 1), core::DialogKind::saved);
}

TEST(AnimationStyleFiles, TheExtensionMustBeJson) {
  for (const char* good : {"/a/style.json", "/a/style.JSON", "x.Json"}) {
    EXPECT_TRUE(animation_style_check_ext(good)) << good;
  }
  // Only the last extension counts, so `style.json.bak` fails, and `/a/.json` is a bare dot file
  // with no extension at all.
  for (const char* bad :
       {"/a/style.txt", "/a/style.json.bak", "/a/style", "/a/.json", "/a/x.jsonl"}) {
    const auto checked = animation_style_check_ext(bad);
    ASSERT_FALSE(checked) << bad;
    EXPECT_EQ(checked.error(), "ไฟล์สไตล์ต้องเป็น .json");
  }
}

TEST(AnimationStyleFiles, ExportWritesOnlyWhereASaveDialogPointed) {
  core::forget_dialog_paths_for_testing();
  ScopedTempFolder temp;
  const fs::path chosen = temp.path() / "style.JSON";
  const fs::path elsewhere = temp.path() / "settings.json";
  std::ofstream(elsewhere) << "{\"keep\":true}";

  const auto not_chosen = animation_style_export(elsewhere.string(), "{}");
  ASSERT_FALSE(not_chosen);
  EXPECT_EQ(not_chosen.error(), "บันทึกได้เฉพาะไฟล์ที่เลือกในหน้าต่างบันทึก");
  EXPECT_EQ(read_all(elsewhere), "{\"keep\":true}");
  // Only a save dialog's answer counts, not an open dialog's.
  const std::string opened = elsewhere.string();
  core::record_dialog_paths(std::span(&opened, 1), core::DialogKind::opened);
  EXPECT_FALSE(animation_style_export(elsewhere.string(), "{}"));

  saved_in_dialog(chosen);
  // Exactly kMaxStyleBytes is still accepted; the later call with one more byte is refused.
  const std::string largest(kMaxStyleBytes, 'a');
  // The spaces and newline around the path must be trimmed before it is compared with the recorded
  // one.
  ASSERT_TRUE(animation_style_export("  " + chosen.string() + "\n", largest));
  EXPECT_EQ(fs::file_size(chosen), kMaxStyleBytes);
  const auto too_large = animation_style_export(chosen.string(), largest + "a");
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error(), "สไตล์ใหญ่เกินไป");
  ASSERT_TRUE(animation_style_export(chosen.string(), "{\"name\":\"ส้ม\"}"));
  EXPECT_EQ(read_all(chosen), "{\"name\":\"ส้ม\"}");
  // Two entries are style.JSON and settings.json, so no temporary file was left behind by the
  // exports.
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 2);

  fs::create_directory(temp.path() / "ro");
  const fs::path locked = temp.path() / "ro" / "style.json";
  // Recording the path first makes the failure come from the read-only folder and not from the
  // dialog rule.
  saved_in_dialog(locked);
  ::chmod((temp.path() / "ro").c_str(), 0500);
  // Root ignores the folder's permission bits, so the write would succeed and the check is
  // skipped.
  if (::geteuid() != 0) {
    const auto failed = animation_style_export(locked.string(), "{}");
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().starts_with("บันทึกไฟล์ไม่ได้: ")) << failed.error();
  }
  ::chmod((temp.path() / "ro").c_str(), 0700);
  core::forget_dialog_paths_for_testing();
}

TEST(AnimationStyleFiles, ImportReturnsTheTextOrSaysWhyNot) {
  ScopedTempFolder temp;
  const fs::path style = temp.path() / "style.json";
  std::ofstream(style) << "not json at all";
  EXPECT_EQ(animation_style_import(" " + style.string() + " "), "not json at all");

  struct Case {
    fs::path path;
    std::string error;
  };
  fs::create_directory(temp.path() / "styles.json");
  std::ofstream(temp.path() / "big.json") << std::string(3'000'000, ' ');
  // A lone 0xE9 byte at the end is not valid UTF-8.
  std::ofstream(temp.path() / "latin1.json") << "caf\xe9";
  const Case cases[] = {
      {temp.path() / "missing.json", "ไม่พบไฟล์"},
      {temp.path() / "styles.json", "อ่านไฟล์ไม่ได้"},
      {temp.path() / "big.json", "ไฟล์ใหญ่เกินไป (ไม่เกิน 2 MB)"},
      {temp.path() / "latin1.json", "อ่านไฟล์ไม่ได้"},
      {temp.path() / "style.txt", "ไฟล์สไตล์ต้องเป็น .json"},
  };
  for (const auto& test : cases) {
    const auto read = animation_style_import(test.path.string());
    ASSERT_FALSE(read) << test.path;
    EXPECT_EQ(read.error(), test.error) << test.path;
  }
}

}  // namespace
}  // namespace zorvik::animation
