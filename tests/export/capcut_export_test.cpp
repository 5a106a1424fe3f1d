// `export_capcut` on generated clips with the real ffprobe: a complete draft folder, links on one
// volume and copies across, the space check, folder names and a writer that fails.
#include "export/capcut_export.hpp"

#include "core/atomic_file.hpp"
#include "core/dialog_paths.hpp"
#include "core/read_file.hpp"
#include "core/scoped_temp_folder.hpp"
#include "export/capcut_drafts.hpp"
#include "export/export_texts.hpp"
#include "export/media_range_check.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace zorvik::exports {
namespace {

namespace fs = std::filesystem;

// The export as the page makes it: the drafts folder is what a folder dialog of this run returned.
core::Result<CapcutExportResult> export_chosen(ExportTimeline timeline, const std::string& drafts,
                                               const CapcutExportSeams& seams = {}) {
  // Has to come before the export: export_capcut refuses an existing folder that no dialog
  // returned, as the refusal test below shows.
  core::record_dialog_paths(std::vector<std::string>{drafts}, core::DialogKind::opened);
  return export_capcut(std::move(timeline), drafts, seams);
}

// Reads up to 64 MiB and gives an empty string on failure. Two failed reads would compare equal,
// so the tests also parse the content, which throws on empty text.
std::string capcut_whole_file(const fs::path& file) {
  auto bytes = core::read_file(file, 64 * 1024 * 1024);
  return bytes ? std::move(*bytes) : std::string();
}

// Gives 0 when stat fails, so two missing files would look alike. Inode numbers are unique only
// within one file system, so equality proves a hard link just where both paths lie on the same
// volume.
ino_t inode_of(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

// A fresh folder on /dev/shm (a tmpfs), removed at the end.
class ShmFolder {
 public:
  ShmFolder() {
    std::string pattern = "/dev/shm/zorvik-capcut-XXXXXX";
    // mkdtemp writes the final name over the X characters in the string's own buffer, so pattern
    // holds the real path afterwards. If the folder cannot be made, path_ stays empty and the
    // tests skip the part that needs it.
    if (fs::is_directory("/dev/shm") && ::mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  // A copy would delete the folder while the other object still uses it.
  ShmFolder(const ShmFolder&) = delete;
  ShmFolder& operator=(const ShmFolder&) = delete;
  ~ShmFolder() {
    // The overload with an error code reports a failed removal there instead of throwing out of
    // the destructor.
    std::error_code ignored;
    if (!path_.empty()) {
      fs::remove_all(path_, ignored);
    }
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// GoogleTest builds a new fixture object for each test, so each one starts with its own folder and
// a fresh two-second talk.mp4, and no draft or link carries over.
class CapcutExportTest : public media::testing::MediaTest {
 protected:
  void SetUp() override {
    media::testing::MediaTest::SetUp();
    clip_ = media::testing::make_clip(folder_.path() / "talk.mp4",
                                      {.width = 320, .height = 180, .seconds = 2, .rate = 30});
  }

  // Returns a new timeline on each call, so a test can change its own or give it away to the
  // export. It uses the whole clip, 0 to 2 s, and its name holds characters that capcut_draft_base
  // drops: "My: Video?" becomes the folder "My Video".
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
  const auto result = export_chosen(timeline(), root.string());
  ASSERT_TRUE(result.has_value()) << result.error().message;
  EXPECT_EQ(result->draft_name, "My Video");
  const fs::path draft = root / "My Video";
  EXPECT_EQ(result->draft_dir, draft.string());
  const std::string content = capcut_whole_file(draft / "draft_content.json");
  EXPECT_EQ(capcut_whole_file(draft / "draft_info.json"), content);
  const auto doc = nlohmann::json::parse(content);
  // An empty text means the check found no range that leaves its material.
  EXPECT_EQ(testing::capcut_range_errors(doc), "");
  const auto meta = nlohmann::json::parse(capcut_whole_file(draft / "draft_meta_info.json"));
  EXPECT_EQ(meta["draft_id"], doc["id"]);
  const fs::path linked = draft / "assets" / "media" / "01-talk.mp4";
  // One inode under both names: the draft holds a hard link, so the footage takes no second space
  // on the disk.
  EXPECT_EQ(inode_of(linked), inode_of(clip_));
  ASSERT_EQ(doc["materials"]["videos"].size(), 1U);
  // The document names the file inside the draft, not the original clip.
  EXPECT_EQ(doc["materials"]["videos"][0]["path"], linked.string());
  EXPECT_EQ(doc["fps"], 30.0);
  // Durations are in microseconds, so the two-second clip is about 2000000; the lower bound allows
  // for a measured length slightly under that.
  EXPECT_GT(doc["materials"]["videos"][0]["duration"].get<std::int64_t>(), 1900000);
  // No cover was given: the first frame of the first clip, as a JPEG, is the draft's cover.
  EXPECT_EQ(meta["draft_cover"], "draft_cover.jpg");
  // A JPEG file begins with these three bytes. A missing cover reads as empty text and fails here
  // too.
  EXPECT_TRUE(capcut_whole_file(draft / "draft_cover.jpg").starts_with("\xFF\xD8\xFF"));

  // A second export of the same name gets the next free name.
  fs::create_directories(root / "My Video (2)");
  // The first export holds "My Video" and the line above takes "(2)", so the search goes on to 3.
  const auto again = export_chosen(timeline(), root.string());
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(again->draft_name, "My Video (3)");
}

// On Linux a backslash is an ordinary character of a name. Treating it as a separator would
// shorten the placed name to "01-slash.mp4" or look for the source in a folder that does not
// exist.
TEST_F(CapcutExportTest, ABackslashIsPartOfTheFileName) {
  const fs::path odd = media::testing::make_clip(
      folder_.path() / "back\\slash.mp4", {.width = 320, .height = 180, .seconds = 2, .rate = 30});
  auto edit = timeline();
  edit.sources = {{"s1", odd.string()}};
  const fs::path root = folder_.path() / "drafts";
  fs::create_directories(root);
  const auto result = export_chosen(edit, root.string());
  ASSERT_TRUE(result.has_value()) << result.error().message;
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(result->warnings.empty()) << result->warnings.front();
  const fs::path placed = fs::path(result->draft_dir) / "assets" / "media" / "01-back\\slash.mp4";
  EXPECT_EQ(inode_of(placed), inode_of(odd));
  const auto doc =
      nlohmann::json::parse(capcut_whole_file(fs::path(result->draft_dir) / "draft_content.json"));
  EXPECT_EQ(testing::capcut_range_errors(doc), "");
  ASSERT_EQ(doc["materials"]["videos"].size(), 1U);
  // JSON writes the backslash escaped; parsing turns it back into one, so the value equals the
  // real path.
  EXPECT_EQ(doc["materials"]["videos"][0]["path"], placed.string());
  EXPECT_EQ(doc["materials"]["videos"][0]["material_name"], "01-back\\slash.mp4");
}

TEST_F(CapcutExportTest, AShortSoundEndsWithinItsFile) {
  const fs::path hit = media::testing::make_wav(folder_.path() / "hit.wav", 0.12);
  auto edit = timeline();
  AudioClip sound;
  sound.path = hit.string();
  sound.at = 0.5;
  // Asks for 1 s of a sound that lasts 0.12 s, so the length has to be cut to what the file holds.
  sound.duration = 1;
  sound.role = AudioRole::sfx;
  edit.audio = {sound};
  const fs::path root = folder_.path() / "drafts";
  fs::create_directories(root);
  const auto result = export_chosen(edit, root.string());
  ASSERT_TRUE(result.has_value()) << result.error().message;
  const auto doc =
      nlohmann::json::parse(capcut_whole_file(fs::path(result->draft_dir) / "draft_content.json"));
  EXPECT_EQ(testing::capcut_range_errors(doc), "");
  ASSERT_EQ(doc["materials"]["audios"].size(), 1U);
  // The material keeps the file's full length, 0.12 s, while the segment below is cut to whole
  // frames.
  EXPECT_EQ(doc["materials"]["audios"][0]["duration"], 120000);
  const nlohmann::json* segment = nullptr;
  // Finds the segment by its material id, so the test does not depend on the order of the tracks.
  // The loops bind references, since segment must point into doc and not at a copy that ends with
  // the loop step.
  for (const auto& track : doc["tracks"]) {
    for (const auto& piece : track["segments"]) {
      if (piece["material_id"] == doc["materials"]["audios"][0]["id"]) {
        segment = &piece;
      }
    }
  }
  ASSERT_NE(segment, nullptr);
  // Three whole frames at 30 fps, inside the sound's 0.12 s, on the timeline and in the source.
  EXPECT_EQ((*segment)["source_timerange"]["duration"], 100000);
  EXPECT_EQ((*segment)["target_timerange"]["duration"], 100000);
}

TEST_F(CapcutExportTest, DraftOnAnotherDeviceCopiesWhatTheEstimateCounted) {
  const ShmFolder shm;
  // A hard link cannot cross file systems, so copying is only seen with a second device. Without
  // one there is nothing to test.
  if (shm.path().empty() || same_volume(shm.path(), folder_.path())) {
    GTEST_SKIP() << "no second device";
  }
  const auto estimate = export_capcut_extra_bytes(timeline(), shm.path().string());
  ASSERT_TRUE(estimate.has_value());
  EXPECT_EQ(*estimate, fs::file_size(clip_));
  const auto result = export_chosen(timeline(), shm.path().string());
  ASSERT_TRUE(result.has_value()) << result.error().message;
  const fs::path copied = fs::path(result->draft_dir) / "assets" / "media" / "01-talk.mp4";
  // Not 0 means the file exists. Its number is not compared with the clip's, because the two lie
  // on different file systems.
  EXPECT_NE(inode_of(copied), 0U);
  // The clip still has its single name, so nothing was linked to it and the draft holds a real
  // copy.
  EXPECT_EQ(fs::hard_link_count(clip_), 1U);
  EXPECT_EQ(fs::file_size(copied), *estimate);
}

TEST_F(CapcutExportTest, RefusalsAndAFailedWriterLeaveNoDraft) {
  const ShmFolder shm;
  if (!shm.path().empty() && !same_volume(shm.path(), folder_.path())) {
    CapcutExportSeams small;
    small.free_space = [this](const fs::path&) {
      // Leaves 1 KiB more than the footage needs, and the export is still refused: the check wants
      // a reserve beyond the bytes to copy. Both amounts appear as 1 MB in the message.
      return storage::FreeSpace{true, fs::file_size(clip_) + 1024};
    };
    const auto full = export_chosen(timeline(), shm.path().string(), small);
    ASSERT_FALSE(full.has_value());
    EXPECT_STREQ(full.error().code, "disk_full");
    EXPECT_EQ(full.error().message, "พื้นที่ดิสก์ไม่พอ: ต้องก๊อปฟุตเทจเข้า CapCut อีก 1 MB แต่เหลือ 1 MB");
    EXPECT_EQ(full.error().detail, shm.path().string());
    // The refusal leaves the drafts folder without even an empty draft.
    EXPECT_TRUE(fs::is_empty(shm.path()));
  }

  const fs::path named = folder_.path() / "named";
  fs::create_directories(named);
  // Calls export_capcut directly, without recording the folder as chosen. The folder exists, so
  // the missing choice is the reason for the refusal.
  const auto not_chosen = export_capcut(timeline(), named.string());
  ASSERT_FALSE(not_chosen.has_value());
  EXPECT_EQ(not_chosen.error().message, texts::kCapcutFolderNotChosen);
  EXPECT_TRUE(fs::is_empty(named));

  const auto missing = export_chosen(timeline(), (folder_.path() / "nowhere").string());
  ASSERT_FALSE(missing.has_value());
  EXPECT_STREQ(missing.error().code, "not_found");

  // A folder that is not absolute, or the file-system root itself, even through a link.
  fs::create_symlink("/", folder_.path() / "to-root");
  // Each of these is recorded as chosen and still refused, so a choice in the dialog does not
  // replace the check of the path. "/tmp/../.." climbs to the root, and the link resolves to it.
  // The reply's detail repeats the text as given, not the resolved path.
  for (const std::string& chosen :
       {std::string(".."), std::string("drafts"), std::string("/"), std::string("/tmp/../.."),
        (folder_.path() / "to-root").string()}) {
    const auto refused = export_chosen(timeline(), chosen);
    ASSERT_FALSE(refused.has_value()) << chosen;
    EXPECT_STREQ(refused.error().code, "invalid_request");
    EXPECT_EQ(refused.error().message,
              "เลือกโฟลเดอร์โปรเจกต์ของ CapCut ไม่ถูกต้อง — ต้องเป็น path เต็มของโฟลเดอร์ที่ตั้งไว้ใน CapCut");
    EXPECT_EQ(refused.error().detail, chosen);
  }
  // Where a draft would have appeared had one of the root paths been accepted.
  EXPECT_FALSE(fs::exists("/My Video"));

  const fs::path root = folder_.path() / "drafts";
  fs::create_directories(root);
  CapcutExportSeams failing;
  // Stands in for the step that writes the documents. Its error comes back as "io" even for a full
  // disk; "disk_full" is the answer of the space check made beforehand. The draft's folder is gone
  // afterwards, so a retry would find the plain name free.
  failing.write_files = [](const fs::path&, const DraftDocuments&,
                           const std::optional<std::string>&) {
    return std::make_error_code(std::errc::no_space_on_device);
  };
  const auto failed = export_chosen(timeline(), root.string(), failing);
  ASSERT_FALSE(failed.has_value());
  EXPECT_STREQ(failed.error().code, "io");
  EXPECT_TRUE(fs::is_empty(root));
}

TEST(CapcutDraftName, NamesAndSizes) {
  EXPECT_EQ(capcut_draft_base("My: Video?"), "My Video");
  // Spaces and dots are trimmed from both ends.
  EXPECT_EQ(capcut_draft_base("  ...Clip...  "), "Clip");
  // A reserved device name on Windows, refused in lower case too; it gets the same fallback as an
  // empty name.
  EXPECT_EQ(capcut_draft_base("con"), "Zorvik");
  EXPECT_EQ(capcut_draft_base(""), "Zorvik");
  EXPECT_EQ(capcut_draft_base("COM1"), "COM1");
  EXPECT_EQ(capcut_draft_base("คลิป\tใหม่"), "คลิป ใหม่");
  // 1.5 times 2^30 bytes. The next value is one byte below 2^30, so it stays in MB and rounds to
  // 1024, and a single byte is still shown as 1 MB.
  EXPECT_EQ(format_copy_size(1610612736), "1.5 GB");
  EXPECT_EQ(format_copy_size(1073741823), "1024 MB");
  EXPECT_EQ(format_copy_size(1), "1 MB");
  EXPECT_EQ(format_copy_size(100ULL << 20), "100 MB");
}

std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

TEST(CapcutDraftName, LongNamesAreCutAtWholeCharactersToFitAFileName) {
  const std::string family =
      "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 5 code points, 18 bytes
  struct Case {
    std::string name;
    std::string base;
  };
  // Two limits apply, 80 code points and a length in bytes, and the shorter result wins. Sixteen
  // families are exactly 80 code points but 288 bytes, so the byte limit cuts them; the Thai name
  // and the x's are cut by the count. In the Thai case "a" and 39 pairs make 79 code points, and
  // half of the next pair is not kept.
  for (const auto& c : {
           // 80 characters, 320 bytes: 61 emoji (244 bytes) leave room for " (9999)".
           Case{repeated("\U0001F600", 80), repeated("\U0001F600", 61)},
           // 14 families would be 252 bytes: 13, never a family split after a joiner.
           Case{repeated(family, 16), repeated(family, 13)},
           // The 80th code point is a Thai tone mark's consonant: the pair goes whole.
           Case{"a" + repeated("ก้", 40), "a" + repeated("ก้", 39)},
           Case{repeated("x", 100), repeated("x", 80)},
       }) {
    const std::string base = capcut_draft_base(c.name);
    EXPECT_EQ(base, c.base);
    // 255 bytes is the usual longest file name on Linux, and the widest suffix tried here takes 7
    // of them.
    EXPECT_LE(base.size() + std::string_view(" (9999)").size(), 255U);
  }

  // The file system takes the cut name, and its numbered sibling.
  zorvik::testing::ScopedTempFolder temp;
  const std::string emoji = repeated("\U0001F600", 80);
  const auto first = create_capcut_draft_folder(temp.path(), emoji);
  ASSERT_TRUE(first.has_value()) << first.error().message();
  // The first call has already created its folder, so the same name now gets a number.
  const auto second = create_capcut_draft_folder(temp.path(), emoji);
  ASSERT_TRUE(second.has_value()) << second.error().message();
  EXPECT_EQ(second->name, repeated("\U0001F600", 61) + " (2)");
  EXPECT_TRUE(fs::is_directory(second->path));
}

TEST(CapcutDraftName, EveryExportGetsAFolderOfItsOwn) {
  zorvik::testing::ScopedTempFolder temp;
  fs::create_directories(temp.path() / "Clip");
  // A plain file occupies a name just as a folder does, so "(2)" is passed over.
  ASSERT_TRUE(core::write_file_replace(temp.path() / "Clip (2)", "a file").has_value());
  const auto third = create_capcut_draft_folder(temp.path(), "Clip");
  ASSERT_TRUE(third.has_value());
  EXPECT_EQ(third->name, "Clip (3)");
  EXPECT_EQ(third->path, temp.path() / "Clip (3)");

  // Exports started together never share a folder, however they interleave.
  constexpr int kExports = 8;
  // Sized before the threads start and not resized after, so each thread writes its own element
  // and no lock is needed.
  std::vector<std::string> names(kExports);
  {
    // The threads join when this vector is destroyed at the end of the block; names must not be
    // read before that.
    std::vector<std::jthread> exports;
    for (int i = 0; i < kExports; ++i) {
      exports.emplace_back([&, i] {
        const auto made = create_capcut_draft_folder(temp.path(), "Clip");
        names[static_cast<std::size_t>(i)] = made ? made->name : "failed";
      });
    }
  }
  // Sorting brings equal names together, which adjacent_find needs to see a duplicate. A single
  // "failed" has no equal neighbour, so it is counted separately.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_EQ(std::count(names.begin(), names.end(), "failed"), 0);

  // A missing parent is not created, and its error is returned instead of being taken for an
  // occupied name.
  const auto refused = create_capcut_draft_folder(temp.path() / "missing", "Clip");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace zorvik::exports
