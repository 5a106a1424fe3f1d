// `export_capcut` on generated clips with the real ffprobe: a complete draft folder, links on one
// volume and copies across, the space check, folder names and a writer that fails.
#include "export/capcut_export.hpp"

#include "core/read_file.hpp"
#include "core/scoped_temp_folder.hpp"
#include "export/capcut_drafts.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace zorvik::exports {
namespace {

namespace fs = std::filesystem;

std::string capcut_whole_file(const fs::path& file) {
  auto bytes = core::read_file(file, 64 * 1024 * 1024);
  return bytes ? std::move(*bytes) : std::string();
}

ino_t inode_of(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A fresh folder on /dev/shm (a tmpfs), removed at the end.
class ShmFolder {
 public:
  ShmFolder() {
    std::string pattern = "/dev/shm/zorvik-capcut-XXXXXX";
    if (fs::is_directory("/dev/shm") && ::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  ShmFolder(const ShmFolder&) = delete;
  ShmFolder& operator=(const ShmFolder&) = delete;
  ~ShmFolder() {
    std::error_code ignored;
    if (!path_.empty()) {
      fs::remove_all(path_, ignored);
    }
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

class CapcutExportTest : public media::testing::MediaTest {
 protected:
  void SetUp() override {
    media::testing::MediaTest::SetUp();
    clip_ = media::testing::make_clip(folder_.path() / "talk.mp4",
                                      {.width = 320, .height = 180, .seconds = 2, .rate = 30});
  }

  ExportTimeline timeline() const {
    ExportTimeline made;
    made.name = "My: Video?";
    made.width = 320;
    made.height = 180;
    made.fps = 30;
    made.sources = {{"s1", clip_.string()}};
    MainClip clip;
    clip.source = "s1";
    clip.start = 0;
    clip.end = 2;
    made.video = {clip};
    return made;
  }

  zorvik::testing::ScopedTempFolder folder_;
  fs::path clip_;
};

TEST_F(CapcutExportTest, SameVolumeDraftLinksTheFootageAndIsComplete) {
  const fs::path root = folder_.path() / "drafts";
  fs::create_directories(root);
  const auto result = export_capcut(timeline(), root.string());
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->draft_name, "My Video");
  const fs::path draft = root / "My Video";
  EXPECT_EQ(result->draft_dir, draft.string());
  const std::string content = capcut_whole_file(draft / "draft_content.json");
  EXPECT_EQ(capcut_whole_file(draft / "draft_info.json"), content);
  const auto doc = nlohmann::json::parse(content);
  const auto meta = nlohmann::json::parse(capcut_whole_file(draft / "draft_meta_info.json"));
  EXPECT_EQ(meta["draft_id"], doc["id"]);
  const fs::path linked = draft / "assets" / "media" / "01-talk.mp4";
  EXPECT_EQ(inode_of(linked), inode_of(clip_));
  ASSERT_EQ(doc["materials"]["videos"].size(), 1U);
  EXPECT_EQ(doc["materials"]["videos"][0]["path"], linked.string());
  EXPECT_EQ(doc["fps"], 30.0);
  EXPECT_GT(doc["materials"]["videos"][0]["duration"].get<std::int64_t>(), 1900000);
  // No cover was given: the first frame of the first clip, as a JPEG, is the draft's cover.
  EXPECT_EQ(meta["draft_cover"], "draft_cover.jpg");
  EXPECT_TRUE(capcut_whole_file(draft / "draft_cover.jpg").starts_with("\xFF\xD8\xFF"));

  // A second export of the same name gets the next free name.
  fs::create_directories(root / "My Video (2)");
  const auto again = export_capcut(timeline(), root.string());
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->draft_name, "My Video (3)");
}

TEST_F(CapcutExportTest, DraftOnAnotherDeviceCopiesWhatTheEstimateCounted) {
  const ShmFolder shm;
  if (shm.path().empty() || same_volume(shm.path(), folder_.path())) {
    GTEST_SKIP() << "no second device";
  }
  const auto estimate = export_capcut_extra_bytes(timeline(), shm.path().string());
  ASSERT_TRUE(estimate.has_value());
  EXPECT_EQ(*estimate, fs::file_size(clip_));
  const auto result = export_capcut(timeline(), shm.path().string());
  ASSERT_TRUE(result.has_value()) << result.error().message;
  const fs::path copied = fs::path(result->draft_dir) / "assets" / "media" / "01-talk.mp4";
  EXPECT_NE(inode_of(copied), 0U);
  EXPECT_EQ(fs::hard_link_count(clip_), 1U);
  EXPECT_EQ(fs::file_size(copied), *estimate);
}

TEST_F(CapcutExportTest, RefusalsAndAFailedWriterLeaveNoDraft) {
  const ShmFolder shm;
  if (!shm.path().empty() && !same_volume(shm.path(), folder_.path())) {
    CapcutExportSeams small;
    small.free_space = [this](const fs::path&) {
      return storage::FreeSpace{true, fs::file_size(clip_) + 1024};
    };
    const auto full = export_capcut(timeline(), shm.path().string(), small);
    ASSERT_FALSE(full.has_value());
    EXPECT_STREQ(full.error().code, "disk_full");
    EXPECT_EQ(full.error().message, "พื้นที่ดิสก์ไม่พอ: ต้องก๊อปฟุตเทจเข้า CapCut อีก 1 MB แต่เหลือ 1 MB");
    EXPECT_EQ(full.error().detail, shm.path().string());
    EXPECT_TRUE(fs::is_empty(shm.path()));
  }

  const auto missing = export_capcut(timeline(), (folder_.path() / "nowhere").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_STREQ(missing.error().code, "not_found");

  const fs::path root = folder_.path() / "drafts";
  fs::create_directories(root);
  CapcutExportSeams failing;
  failing.write_files = [](const fs::path&, const DraftDocuments&,
                           const std::optional<std::string>&) {
    return std::make_error_code(std::errc::no_space_on_device);
  };
  const auto failed = export_capcut(timeline(), root.string(), failing);
  ASSERT_FALSE(failed.has_value());
  EXPECT_STREQ(failed.error().code, "io");
  EXPECT_TRUE(fs::is_empty(root));
}

TEST(CapcutDraftName, NamesAndSizes) {
  zorvik::testing::ScopedTempFolder temp;
  EXPECT_EQ(capcut_draft_name(temp.path(), "My: Video?"), "My Video");
  EXPECT_EQ(capcut_draft_name(temp.path(), "  ...Clip...  "), "Clip");
  EXPECT_EQ(capcut_draft_name(temp.path(), "con"), "Zorvik");
  EXPECT_EQ(capcut_draft_name(temp.path(), ""), "Zorvik");
  EXPECT_EQ(capcut_draft_name(temp.path(), "COM1"), "COM1");
  EXPECT_EQ(capcut_draft_name(temp.path(), "คลิป\tใหม่"), "คลิป ใหม่");
  fs::create_directories(temp.path() / "Clip");
  fs::create_directories(temp.path() / "Clip (2)");
  EXPECT_EQ(capcut_draft_name(temp.path(), "Clip"), "Clip (3)");
  EXPECT_EQ(format_copy_size(1610612736), "1.5 GB");
  EXPECT_EQ(format_copy_size(1073741823), "1024 MB");
  EXPECT_EQ(format_copy_size(1), "1 MB");
  EXPECT_EQ(format_copy_size(100ULL << 20), "100 MB");
}

}  // namespace
}  // namespace zorvik::exports
