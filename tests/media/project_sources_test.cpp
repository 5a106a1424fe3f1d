/*
 * Tests how a project keeps track of source files that live outside its folder. A record under the
 * project's media folder holds each file's hashes, path, size and time; scan_project_sources
 * compares the records with the disk, and relink_source points a record to another path if the
 * content matches. The tests write a file, call record(), then change, move or replace the file
 * and check both the answer and the stored record. record() has to come before the change, because
 * it reads its values from the file as it is at that moment.
 */
#include "media/project_sources.hpp"

#include "core/clock.hpp"
#include "core/read_file.hpp"
#include "media/media_fixtures.hpp"
#include "media/quick_hash.hpp"
#include "media/source_import.hpp"
#include "source_test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

class ProjectSourcesTest : public testing::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    project_ = dir() / "project";
    fs::create_directories(project_);
  }

  // A record for `file` as an import leaves it, without running ffmpeg.
  Manifest record(const fs::path& file) {
    Manifest manifest;
    // Both hashes are taken from their results unchecked, so the file must exist and be readable
    // when record() is called.
    manifest.hash = *quick_file_hash(file);
    manifest.original_path = fs::canonical(file).string();
    manifest.size = fs::file_size(file);
    manifest.mtime_ms = core::unix_millis(fs::last_write_time(file));
    manifest.middle_hash = *middle_block_hash(file);
    // The folder is found by the hash alone. Files with equal quick hashes in one project would
    // share a record, so a test that needs several records needs different contents.
    const auto folder = media_source_dir(project_, manifest.hash);
    fs::create_directories(folder);
    EXPECT_TRUE(write_source_manifest(folder, manifest));
    return manifest;
  }

  // Replaces a file that already exists, which the scan test uses to change sources. A folder
  // inside name must exist beforehand. The stream closes at the end of its statement, so hashes
  // taken afterwards see all the bytes.
  fs::path write(const std::string& name, const std::string& bytes) {
    const auto path = dir() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  fs::path project_;
};

TEST_F(ProjectSourcesTest, ScanReportsEachSourceSortedByPath) {
  // The letter in front of each name fixes the expected order. a-gone is recorded fifth, so a list
  // in order of creation would not pass.
  const auto kept = write("b-kept.mp4", "kept");
  const auto touched = write("c-touched.mp4", "touched");
  const auto grown = write("d-grown.mp4", "grown");
  const auto edited = write("e-edited.mp4", "edited");
  const auto gone = write("a-gone.mp4", "gone");
  const auto folder_now = write("f-folder.mp4", "folder");
  for (const auto& file : {kept, touched, grown, edited, gone, folder_now}) {
    record(file);
  }
  // Read before the file's time is moved. The content stays the same, so the same hash finds this
  // record again after the scan.
  const auto touched_record =
      read_source_manifest(media_source_dir(project_, *quick_file_hash(touched)));
  // Same content copied back with a new time; another size; same size, other content.
  fs::last_write_time(touched, fs::last_write_time(touched) + std::chrono::hours(1));
  write("d-grown.mp4", "grown bigger");
  // As long as "edited", so the size cannot reveal this change and the content has to.
  write("e-edited.mp4", "EDITED");
  fs::remove(gone);
  fs::remove(folder_now);
  // Something still exists at the recorded path, but it is no longer a file, so the source counts
  // as missing.
  fs::create_directory(folder_now);
  // Strays are skipped: a file in media/ and a folder without a record.
  write("project/media/stray.txt", "x");
  fs::create_directories(project_ / "media" / "half-imported");

  const auto checks = scan_project_sources(project_);
  std::vector<std::pair<std::string, std::string>> seen;
  for (const auto& check : checks) {
    seen.emplace_back(fs::path(check.path).filename().string(),
                      std::string(source_status_name(check.status)));
    EXPECT_FALSE(check.media);
  }
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"a-gone.mp4", "missing"},
                                                                    {"b-kept.mp4", "ok"},
                                                                    {"c-touched.mp4", "ok"},
                                                                    {"d-grown.mp4", "changed"},
                                                                    {"e-edited.mp4", "changed"},
                                                                    {"f-folder.mp4", "missing"}}));
  // The scan writes nothing: the touched file's record keeps its old time.
  EXPECT_EQ(read_source_manifest(media_source_dir(project_, *quick_file_hash(touched))),
            touched_record);
  // A project folder that does not exist gives an empty list, not an error.
  EXPECT_TRUE(scan_project_sources(dir() / "no-project").empty());
}

TEST_F(ProjectSourcesTest, RelinkAcceptsAnIdenticalCopy) {
  // At 3 MiB the quick hash does not cover the whole file, so the middle block matters too. The
  // next test shows such a difference.
  const auto original = write("clip.mp4", std::string(3 * 1'048'576, 'v'));
  const auto manifest = record(original);
  fs::create_directories(dir() / "elsewhere");
  const auto copy = dir() / "elsewhere" / "clip.mp4";
  fs::copy_file(original, copy);
  // The copy's time is five hours off, so a relink cannot depend on equal times.
  fs::last_write_time(copy, fs::last_write_time(original) - std::chrono::hours(5));
  fs::remove(original);

  const auto entry = relink_source(project_, manifest.hash, copy.string());
  ASSERT_TRUE(entry) << entry.error().message;
  EXPECT_TRUE(entry->cached);
  EXPECT_EQ(entry->path, fs::canonical(copy).string());
  // Only the path and the time follow the new file. The hash that names the folder, the size, the
  // import time and the middle hash stay as they were.
  const auto relinked = read_source_manifest(media_source_dir(project_, manifest.hash));
  EXPECT_EQ(relinked->original_path, fs::canonical(copy).string());
  EXPECT_EQ(relinked->mtime_ms, core::unix_millis(fs::last_write_time(copy)));
  EXPECT_EQ(relinked->size, manifest.size);
  EXPECT_EQ(relinked->imported_at, manifest.imported_at);
  EXPECT_EQ(relinked->middle_hash, manifest.middle_hash);
}

TEST_F(ProjectSourcesTest, RelinkRefusesAnythingElseAndLeavesTheRecord) {
  constexpr std::size_t kSize = 3 * 1'048'576;
  std::string bytes(kSize, 'v');
  const auto original = write("clip.mp4", bytes);
  const auto manifest = record(original);
  const auto folder = media_source_dir(project_, manifest.hash);
  // The raw bytes are kept, so a refused relink that rewrote the record in any way shows up at the
  // end.
  const auto before = core::read_file(folder / "source.json", 1ull << 32);
  const auto other = write("other.mp4", std::string(kSize, 'w'));
  // Changes the single byte at 1,572,864, in the middle of the file.
  bytes[kSize / 2] = 'x';
  const auto middle_differs = write("middle.mp4", bytes);
  // Without equal quick hashes the "other middle" case would prove nothing: it is there to be
  // refused by the middle hash alone.
  ASSERT_EQ(quick_file_hash(middle_differs), manifest.hash);

  // The two literal hashes differ only in letter case. Capitals are refused as malformed, while
  // the lower-case form is accepted as a hash and then has no record in the project.
  const struct {
    const char* name;
    std::string hash;
    std::string new_path;
    const char* code;
    std::string message;
  } cases[] = {
      {"same size, other content", manifest.hash, other.string(), "hash_mismatch",
       "ไฟล์ที่เลือกไม่ใช่ไฟล์เดิม เนื้อหาไม่ตรงกัน"},
      {"other middle", manifest.hash, middle_differs.string(), "hash_mismatch",
       "ไฟล์ที่เลือกไม่ใช่ไฟล์เดิม เนื้อหาไม่ตรงกัน"},
      {"hash in capitals", "CE91DC5EEC0139ADF091900D225971D6", original.string(), "invalid_request",
       "รหัสไฟล์ไม่ถูกต้อง"},
      {"not imported", "ce91dc5eec0139adf091900d225971d6", original.string(), "not_imported",
       "ยังไม่ได้นำเข้าไฟล์นี้ในโปรเจกต์"},
      {"no such file", manifest.hash, "/no/such/คลิป.mp4", "not_found",
       "ไม่พบไฟล์ /no/such/คลิป.mp4 ไฟล์อาจถูกย้ายหรือลบไปแล้ว"},
  };
  for (const auto& c : cases) {
    const auto entry = relink_source(project_, c.hash, c.new_path);
    ASSERT_FALSE(entry) << c.name;
    EXPECT_STREQ(entry.error().code, c.code) << c.name;
    EXPECT_EQ(entry.error().message, c.message) << c.name;
  }
  // The path exists, so this is not not_found; it is reading a folder as a file that fails.
  const auto folder_path = relink_source(project_, manifest.hash, dir().string());
  ASSERT_FALSE(folder_path);
  EXPECT_STREQ(folder_path.error().code, "io");
  EXPECT_EQ(folder_path.error().message, "อ่านไฟล์ ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์");
  EXPECT_EQ(core::read_file(folder / "source.json", 1ull << 32), before);
}

TEST_F(ProjectSourcesTest, RelinkOfASmallFileNeedsOnlyTheQuickHash) {
  // The original stays in place and the copy has another name; neither prevents a relink.
  const auto original = write("a.wav", "small content");
  const auto manifest = record(original);
  const auto copy = write("b.wav", "small content");
  const auto entry = relink_source(project_, manifest.hash, copy.string());
  ASSERT_TRUE(entry) << entry.error().message;
  EXPECT_EQ(entry->original_path, fs::canonical(copy).string());
}

}  // namespace
}  // namespace zorvik::media
