/*
 * Runs the CapCut drafts functions against throwaway folder trees and checks what they report,
 * write and count. A test builds its tree under a ScopedTempFolder and then either passes paths in
 * directly or points LOCALAPPDATA at the tree, which is where export_capcut_info looks for the
 * drafts and the installed versions. That variable belongs to the whole process, so LocalAppData
 * changes it for one scope and puts it back. Failures are read from returned values: an error code
 * from the writer, an error reply from the byte count.
 */
#include "export/capcut_drafts.hpp"

#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zorvik::exports {
namespace {

namespace fs = std::filesystem;

// Creates the missing parents first, so a fixture can name a deep path in one call. The stream is
// a temporary that closes at the end of its statement, so the bytes are on file before the next
// line runs.
void put_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so a missing file and an empty one look
// the same here.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// LOCALAPPDATA pointed at a folder for one test, restored afterwards.
class LocalAppData {
 public:
  explicit LocalAppData(const std::optional<fs::path>& value) {
    if (const char* old = std::getenv("LOCALAPPDATA")) {
      // Copied into a string at once, because the pointer from getenv may stop being valid when
      // setenv changes the variable.
      old_ = old;
    }
    if (value) {
      ::setenv("LOCALAPPDATA", value->c_str(), 1);
    } else {
      ::unsetenv("LOCALAPPDATA");
    }
  }
  // A copy would restore the variable a second time, at the end of its own life.
  LocalAppData(const LocalAppData&) = delete;
  LocalAppData& operator=(const LocalAppData&) = delete;
  ~LocalAppData() {
    if (old_) {
      ::setenv("LOCALAPPDATA", old_->c_str(), 1);
    } else {
      ::unsetenv("LOCALAPPDATA");
    }
  }

 private:
  // Empty when the variable did not exist, which the destructor answers by unsetting it rather
  // than leaving an empty value.
  std::optional<std::string> old_;
};

TEST(CapcutDrafts, InfoOnAFixtureTreeCountsDraftsAndWarns) {
  zorvik::testing::ScopedTempFolder temp;
  const fs::path apps = temp.path() / "CapCut" / "Apps";
  // Versions compare as numbers, part by part: 10.2.1 beats 9.99, though as text "9.99" would sort
  // last. The names "junk" and the one with six parts do not parse and drop out.
  for (const char* version : {"6.7.0", "10.2.1", "9.99", "junk", "1.2.3.4.5.6"}) {
    fs::create_directories(apps / version);
  }
  // Would be the highest version if plain files counted.
  put_file(apps / "11.0", "a file, not a version folder");
  const fs::path drafts = temp.path() / "CapCut" / "User Data" / "Projects" / "com.lveditor.draft";
  // Five folders hold a draft document and give the scan's 5, split into 3 and 2; the 2 is the
  // number of encrypted drafts the second warning repeats. The folder without a document and the
  // loose file are not counted.
  put_file(drafts / "plain" / "draft_content.json", "{\"tracks\":[]}");
  put_file(drafts / "bom" / "draft_content.json", "\xEF\xBB\xBF \r\n\t{}");
  put_file(drafts / "empty" / "draft_content.json", "");
  put_file(drafts / "info-only" / "draft_info.json", "\x8A\x01\x02 ciphered");
  put_file(drafts / "ciphered" / "draft_content.json", "ZXhhbXBsZQ==");
  fs::create_directories(drafts / "not-a-draft");
  put_file(drafts / "loose.json", "{}");

  // Declared after temp, so the variable is restored before the tree is deleted.
  const LocalAppData env(temp.path());
  const CapcutInfo info = export_capcut_info();
  EXPECT_EQ(info.drafts_dir, drafts.string());
  EXPECT_TRUE(info.drafts_dir_exists);
  EXPECT_EQ(info.version, "10.2.1");
  EXPECT_EQ(info.scan, (DraftScan{5, 3, 2}));
  EXPECT_EQ(info.warnings,
            (std::vector<std::string>{
                "CapCut 10.2.1 เป็นรุ่นที่มีรายงานว่าบางครั้งไม่ยอมเปิดโปรเจกต์ที่สร้างจากโปรแกรมอื่น "
                "ถ้าเปิดไม่ได้ ให้ใช้ไฟล์ XML/SRT แทน",
                "พบโปรเจกต์ CapCut ที่เข้ารหัสไว้ 2 อัน (รุ่นใหม่/剪映) — "
                "โปรเจกต์ที่ส่งไปอาจเปิดไม่ได้ในรุ่นนี้"}));
}

// The inner block restores the variable before the second LocalAppData saves it. With the variable
// set but no drafts folder, the path is still reported and only the exists flag is false; the
// version is found on its own.
TEST(CapcutDrafts, InfoWithoutLocalAppDataOrDraftsFolder) {
  {
    const LocalAppData env(std::nullopt);
    const CapcutInfo info = export_capcut_info();
    EXPECT_EQ(info.drafts_dir, std::nullopt);
    EXPECT_FALSE(info.drafts_dir_exists);
    EXPECT_EQ(info.version, std::nullopt);
    EXPECT_EQ(info.scan, DraftScan{});
    EXPECT_TRUE(info.warnings.empty());
  }
  zorvik::testing::ScopedTempFolder temp;
  fs::create_directories(temp.path() / "CapCut" / "Apps" / "6.7.0");
  const LocalAppData env(temp.path());
  const CapcutInfo info = export_capcut_info();
  EXPECT_TRUE(info.drafts_dir.has_value());
  EXPECT_FALSE(info.drafts_dir_exists);
  EXPECT_EQ(info.version, "6.7.0");
  EXPECT_TRUE(info.warnings.empty());
}

TEST(CapcutDrafts, ParseVersion) {
  using V = std::vector<std::uint32_t>;
  EXPECT_EQ(parse_version("6.7.0"), (V{6, 7, 0}));
  EXPECT_EQ(parse_version("+10"), (V{10}));
  EXPECT_EQ(parse_version("1.2.3.4.5"), (V{1, 2, 3, 4, 5}));
  // The largest value of 32 bits. One more, 4294967296, is refused below instead of wrapping to 0.
  EXPECT_EQ(parse_version("4294967295"), (V{4294967295U}));
  for (const char* bad : {"", "1..2", "+", "-1", "1.2.3.4.5.6", "4294967296", "1.x", " 1"}) {
    EXPECT_EQ(parse_version(bad), std::nullopt) << bad;
  }
}

TEST(CapcutDrafts, DraftFilesAreWholeAndInfoEqualsContent) {
  zorvik::testing::ScopedTempFolder temp;
  DraftDocuments docs{{{"b", 1}, {"a", "ก"}}, {{"draft_id", "X"}}};
  // The writer returns an error that is false on success, hence ASSERT_FALSE here and EXPECT_TRUE
  // for the blocked folder.
  ASSERT_FALSE(capcut_write_draft_files(temp.path(), docs, std::string("JPEGBYTES")));
  // Keys come out sorted although b was given first, without spaces, and the Thai letter stays
  // UTF-8.
  EXPECT_EQ(slurp(temp.path() / "draft_content.json"), "{\"a\":\"ก\",\"b\":1}");
  EXPECT_EQ(slurp(temp.path() / "draft_info.json"), slurp(temp.path() / "draft_content.json"));
  EXPECT_EQ(slurp(temp.path() / "draft_meta_info.json"), "{\"draft_id\":\"X\"}");
  EXPECT_EQ(slurp(temp.path() / "draft_cover.jpg"), "JPEGBYTES");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(temp.path())) {
    ++files;  // no temporary file left behind
  }
  EXPECT_EQ(files, 4U);

  put_file(temp.path() / "blocked", "a file where the folder should be");
  EXPECT_TRUE(capcut_write_draft_files(temp.path() / "blocked", docs, std::nullopt));
}

TEST(CapcutDrafts, CollectedMediaAndBytesToCopy) {
  zorvik::testing::ScopedTempFolder temp;
  put_file(temp.path() / "a.mp4", std::string(1000, 'a'));
  put_file(temp.path() / "b.mp4", std::string(300, 'b'));
  put_file(temp.path() / "skip" / "logo.png", "png");
  fs::create_directories(temp.path() / "folder.mp4");
  ExportTimeline timeline;
  timeline.sources = {{"s1", (temp.path() / "b.mp4").string()},
                      {"s2", (temp.path() / "a.mp4").string()},
                      {"s3", "   "},
                      {"s4", (temp.path() / "folder.mp4").string()},
                      {"s5", (temp.path() / "missing.mp4").string()}};
  timeline.broll.resize(2);
  timeline.broll[0].path = (temp.path() / "a.mp4").string();
  timeline.broll[1].path = (temp.path() / "skip" / "logo.png").string();
  // The blank path, the directory and the missing file drop out, the logo lies under the excluded
  // folder, and a.mp4 is listed once although a source and a b-roll name it.
  EXPECT_EQ(collect_export_media(timeline, temp.path() / "skip"),
            (std::vector<std::string>{(temp.path() / "a.mp4").string(),
                                      (temp.path() / "b.mp4").string()}));
  EXPECT_EQ(collect_export_media(timeline, std::nullopt).size(), 3U);

  // The drafts folder beside the media: everything is linked, nothing copied.
  EXPECT_EQ(export_extra_bytes(timeline, temp.path() / "drafts" / "not-yet"), 0U);
  // On /dev/shm (a tmpfs: another device than the temporary folder on disk) all is copied.
  if (fs::is_directory("/dev/shm") && !same_volume("/dev/shm", temp.path())) {
    // 1000 + 300 + 3 bytes, with a.mp4 counted once. The target folder does not exist, and the
    // estimate still works.
    EXPECT_EQ(export_extra_bytes(timeline, "/dev/shm/zorvik-drafts-none"), 1303U);
  }
  // A blank folder means the default one; without LOCALAPPDATA there is none: nothing to count.
  const LocalAppData env(std::nullopt);
  EXPECT_EQ(export_capcut_extra_bytes(timeline, "  "), 0U);
  EXPECT_EQ(export_capcut_extra_bytes(timeline, std::nullopt), 0U);
}

TEST(CapcutDrafts, CountingThatEndsAbnormallyIsAnIoError) {
  const auto reply = export_capcut_extra_bytes(
      ExportTimeline{}, "/somewhere", [](const ExportTimeline&, const fs::path&) -> std::uint64_t {
        throw std::runtime_error("disk vanished");
      });
  ASSERT_FALSE(reply.has_value());
  EXPECT_STREQ(reply.error().code, "io");
  EXPECT_EQ(reply.error().message, "นับขนาดฟุตเทจที่จะก๊อป ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์");
  // The exception's own text does not reach the reply; the detail is a fixed phrase.
  EXPECT_EQ(reply.error().detail, "background task failed");
}

}  // namespace
}  // namespace zorvik::exports
