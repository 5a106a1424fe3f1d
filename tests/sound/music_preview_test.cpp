// Previews of search hits kept in the preview cache, and local audio files opened to the page:
// only real audio files, named by where they really are.
#include "sound/music_preview.hpp"
#include "core/asset_scope.hpp"
#include "core/record.hpp"
#include "sound/sound_test_support.hpp"

#include <gtest/gtest.h>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;
using fakes::FakeMediaHost;

class MusicPreview : public testing::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    core::install_asset_scope(scope_);
  }
  void TearDown() override {
    core::install_asset_scope(nullptr);
    SoundTest::TearDown();
  }
  static MusicResult hit(std::string id, std::string audio_url) {
    MusicResult result;
    result.id = std::move(id);
    result.audio_url = std::move(audio_url);
    return result;
  }
  std::shared_ptr<testing::RecordingScope> scope_ = std::make_shared<testing::RecordingScope>();
};

TEST_F(MusicPreview, DownloadedOnceThenReused) {
  media_.serve("/p/1.mp3", FakeMediaHost::tone("mp3", 0.3), "audio/mpeg");
  const std::string url = FakeMediaHost::url("cdn.freesound.org", "/p/1.mp3");
  const auto first = music_preview(hit("0D5C7A1E-1234-4ABC-9DEF-0123456789AB", url));
  ASSERT_TRUE(first) << first.error().message;
  const fs::path copy =
      cache_dir() / "music-preview" / "openverse-0d5c7a1e-1234-4abc-9def-0123456789ab.mp3";
  EXPECT_EQ(*first, copy.string());
  EXPECT_EQ(music_preview(hit(testing::kTrackId, url)), first);
  EXPECT_EQ(media_.requests_of("/p/1.mp3"), 1u);
  EXPECT_EQ(scope_->files, (std::vector<fs::path>{copy, copy}));

  // A damaged copy is fetched again.
  write(copy, "cut");
  EXPECT_EQ(music_preview(hit(testing::kTrackId, url)), first);
  EXPECT_EQ(media_.requests_of("/p/1.mp3"), 2u);

  const auto elsewhere =
      music_preview(hit("11111111-1111-4111-8111-111111111111", "https://example.com/a.mp3"));
  ASSERT_FALSE(elsewhere);
  EXPECT_STREQ(elsewhere.error().code, "invalid_request");
}

// A host that sends a byte now and then (200 bytes, one every 50 ms: ten seconds at least) is cut
// off by the preview's deadline, retries included, and leaves no copy or part file.
TEST_F(MusicPreview, ATrickleEndsAtTheDeadline) {
  const std::string head = FakeMediaHost::tone("mp3", 0.3).substr(0, 200);
  std::vector<std::string> bytes;
  for (const char c : head) {
    bytes.emplace_back(1, c);
  }
  media_.script("/p/slow.mp3", {media_.server().paced(bytes, std::chrono::milliseconds(50))});
  const std::string url = FakeMediaHost::url("cdn.freesound.org", "/p/slow.mp3");
  const auto slow = music_preview(hit(testing::kTrackId, url),
                                  PreviewRun{.cancel = {},
                                             .deadline = std::chrono::seconds(1),
                                             .wait = [](std::chrono::milliseconds) {}});
  ASSERT_FALSE(slow);
  EXPECT_STREQ(slow.error().code, "timeout");
  EXPECT_EQ(media_.requests_of("/p/slow.mp3"), 1u) << "the deadline covers every attempt";
  const fs::path folder = cache_dir() / "music-preview";
  EXPECT_FALSE(fs::exists(folder) && !fs::is_empty(folder));
}

TEST_F(MusicPreview, OnlyRealAudioFilesAreOpened) {
  const fs::path song = temp() / "songs" / "Song.MP3";
  write(song, "ID3");
  write(temp() / "notes.txt", "private");
  fs::create_symlink(temp() / "notes.txt", temp() / "songs" / "notes.mp3");
  fs::create_symlink(song, temp() / "songs" / "alias.txt");

  EXPECT_EQ(music_allow(song.string()), song.string());
  // A link is judged, and opened, by the file it leads to.
  const std::string alias = (temp() / "songs" / "alias.txt").string();
  EXPECT_EQ(music_allow(alias), alias);
  EXPECT_EQ(scope_->files, (std::vector<fs::path>{song, song}));

  for (const fs::path& refused : {temp() / "notes.txt", temp() / "songs" / "notes.mp3"}) {
    const auto answer = music_allow(refused.string());
    ASSERT_FALSE(answer) << refused;
    EXPECT_STREQ(answer.error().code, "invalid_request");
    EXPECT_EQ(answer.error().message, "รองรับเฉพาะไฟล์เสียง .mp3 .wav .m4a .aac .ogg .flac");
  }
  for (const fs::path& missing : {temp() / "songs", temp() / "songs" / "gone.mp3"}) {
    const auto answer = music_allow(missing.string());
    ASSERT_FALSE(answer);
    EXPECT_STREQ(answer.error().code, "not_found");
    EXPECT_EQ(answer.error().message, "ไม่พบไฟล์ " + missing.string() + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว");
  }
  EXPECT_EQ(scope_->files.size(), 2u);
}

}  // namespace
}  // namespace zorvik::sound
