// Making local sounds playable: audio files as they are, the sound of a video taken out once by
// the real ffmpeg into the sound cache, under a name that follows the video's path and state, and
// links judged and opened to the page by the file they lead to.
#include "sound/local_prepare.hpp"
#include "core/asset_scope.hpp"
#include "media/probe.hpp"
#include "sound/sound_test_support.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;

// These tests pass paths to sfx_local_prepare and check three things: the path it returns, the
// contents of the sound cache, and the files opened to the page. The last are caught by a
// recording scope, installed in place of a real one for the length of a test. A sound file comes
// back under its own path, while a video's sound is written to the cache under the name
// prepared_file_name gives. Refused input must leave the recorder and the cache untouched.
class LocalPrepare : public testing::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    core::install_asset_scope(scope_);
  }
  void TearDown() override {
    // The scope is taken out before the base class cleans up, so later tests don't report to this
    // test's recorder.
    core::install_asset_scope(nullptr);
    SoundTest::TearDown();
  }
  fs::path local_folder() const { return cache_dir() / "sfx" / "local"; }
  // GoogleTest builds a new fixture for each test, so the list of recorded files starts empty.
  std::shared_ptr<testing::RecordingScope> scope_ = std::make_shared<testing::RecordingScope>();
};

TEST_F(LocalPrepare, ThePreparedNameFollowsThePathKeyAndTheFilesState) {
  // A path with no file behind it still gets a name. The fixed value pins the way names are
  // formed: if that changed, sounds already prepared would no longer be found under their videos.
  EXPECT_EQ(prepared_file_name("/no/such/clip.mp4"), "fe88c91202d0d6fc.wav");
  const fs::path clip = temp() / "clip.mp4";
  write(clip, "abc");
  const std::string first = prepared_file_name(clip);
  // Sixteen characters of key and the four of ".wav" make 20.
  EXPECT_EQ(first.size(), 20u);
  EXPECT_NE(first, prepared_file_name("/no/such/clip.mp4"));
  // The "." step is removed before the key is formed, so two spellings of one path share a
  // prepared file.
  EXPECT_EQ(prepared_file_name(temp() / "." / "clip.mp4"), first);
  // The new content is one byte longer, so the file's state differs even if both writes get the
  // same modification time.
  write(clip, "abcd");
  EXPECT_NE(prepared_file_name(clip), first);
}

TEST_F(LocalPrepare, AVideoIsTakenOutOnceAndCutAtSixtySeconds) {
  const fs::path video = temp() / "Sounds" / "clip.MP4";
  fs::create_directories(video.parent_path());
  // The video carries 70 seconds of sound, ten more than is kept. Its upper-case extension must be
  // recognised too.
  ASSERT_TRUE(testing::make_media(video, "testsrc2=size=64x36:rate=5",
                                  {"-f", "lavfi", "-i", "sine=frequency=300:duration=70", "-t",
                                   "70", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac"}));
  const auto prepared = sfx_local_prepare(video.string());
  ASSERT_TRUE(prepared) << prepared.error().message;
  const fs::path wav(*prepared);
  EXPECT_EQ(wav.parent_path(), local_folder());
  EXPECT_EQ(wav.filename(), prepared_file_name(video));
  const auto info = media::probe_media(wav, core::CancelFlag());
  ASSERT_TRUE(info);
  EXPECT_NEAR(info->duration, 60.0, 0.01);
  EXPECT_EQ(info->audio_sample_rate, 48000u);
  EXPECT_EQ(info->audio_channels, 2u);
  // The finished file is alone in the folder, so no temporary file of the conversion stays behind.
  EXPECT_EQ(names_in(local_folder()), std::vector<std::string>{wav.filename().string()});

  // Asked again: the same file, not made again.
  const auto made_at = fs::last_write_time(wav);
  EXPECT_EQ(sfx_local_prepare(video.string()), prepared);
  EXPECT_EQ(fs::last_write_time(wav), made_at);

  // A file left with a bare header is made again.
  write(wav, std::string(44, 'x'));
  // The video hasn't changed, so the damaged file sits under the very name looked up. Its
  // existence alone must not count as prepared.
  ASSERT_TRUE(sfx_local_prepare(video.string()));
  EXPECT_GT(fs::file_size(wav), 44u);
}

TEST_F(LocalPrepare, AudioFilesAsTheyAreAndTheRefusals) {
  const fs::path boom = temp() / "Sounds" / "boom.wav";
  write(boom, "not even audio");
  // The content is no audio at all and still passes: a file with a sound extension is judged by
  // its name and handed back without being decoded.
  EXPECT_EQ(sfx_local_prepare(boom.string()), boom.string());
  EXPECT_FALSE(fs::exists(local_folder()));
  EXPECT_EQ(scope_->files, std::vector<fs::path>{boom});

  write(temp() / "Sounds" / "readme.txt", "x");
  const auto text = sfx_local_prepare((temp() / "Sounds" / "readme.txt").string());
  ASSERT_FALSE(text);
  EXPECT_STREQ(text.error().code, "invalid_request");
  EXPECT_EQ(text.error().message, "รองรับเฉพาะไฟล์เสียง (wav mp3 m4a ogg …) หรือวิดีโอที่มีเสียง");

  const fs::path gone = temp() / "Sounds" / "gone.wav";
  // The extension is a supported one, so this refusal is about the absent file and not about its
  // type.
  const auto missing = sfx_local_prepare(gone.string());
  ASSERT_FALSE(missing);
  EXPECT_STREQ(missing.error().code, "not_found");
  EXPECT_EQ(missing.error().message,
            "ไม่พบไฟล์เสียง " + gone.string() +
                " (ย้ายหรือลบไปแล้ว? กด \"สแกนใหม่\" ที่ ตั้งค่า → คลังเสียงในเครื่อง หรือเลือกเสียงใหม่)");
}

TEST_F(LocalPrepare, ALinkIsJudgedAndOpenedByTheFileItLeadsTo) {
  const fs::path sounds = temp() / "sounds";
  write(sounds / "real.wav", "RIFF");
  write(temp() / "notes.txt", "private");
  // This link and the next have a sound extension of their own but lead to files without one. The
  // target's extension decides, so both are refused.
  fs::create_symlink("/etc/passwd", sounds / "link.wav");
  fs::create_symlink(temp() / "notes.txt", sounds / "notes.wav");
  // Here the link and its target have different sound extensions, so the path returned and the
  // file opened to the page can be told apart.
  fs::create_symlink(sounds / "real.wav", sounds / "alias.mp3");

  for (const char* name : {"link.wav", "notes.wav"}) {
    const auto refused = sfx_local_prepare((sounds / name).string());
    ASSERT_FALSE(refused) << name;
    EXPECT_STREQ(refused.error().code, "invalid_request");
    EXPECT_EQ(refused.error().message, "รองรับเฉพาะไฟล์เสียง (wav mp3 m4a ogg …) หรือวิดีโอที่มีเสียง");
  }
  EXPECT_TRUE(scope_->files.empty()) << "nothing refused reaches the page";

  // A link to a real sound file: the reply keeps the path asked for, the page gets the file.
  const std::string alias = (sounds / "alias.mp3").string();
  EXPECT_EQ(sfx_local_prepare(alias), alias);
  EXPECT_EQ(scope_->files, std::vector<fs::path>{sounds / "real.wav"});
}

TEST_F(LocalPrepare, AVideoWithoutSoundFailsAndLeavesNothing) {
  const fs::path video = temp() / "mute.mp4";
  ASSERT_TRUE(testing::make_media(video, "testsrc2=size=64x36:rate=5",
                                  {"-t", "1", "-c:v", "libx264", "-pix_fmt", "yuv420p"}));
  const auto failed = sfx_local_prepare(video.string());
  ASSERT_FALSE(failed);
  EXPECT_STREQ(failed.error().code, "ffmpeg_failed");
  // The cache folder holds no partial output that a later call could take for the prepared sound.
  EXPECT_TRUE(names_in(local_folder()).empty());
}

}  // namespace
}  // namespace zorvik::sound
