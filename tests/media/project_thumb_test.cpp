/*
 * Tests the cover picture of a project: make_project_thumb takes one frame of a video with ffmpeg
 * and stores it in render/thumbs. The file name is built from the video's cleaned stem, its size
 * and its modification time, so an unchanged video finds its picture again and a changed one gets
 * a new name. The tests read the fake runner's log to tell a reused picture or an early refusal
 * from a new grab.
 */
#include "media/project_thumb.hpp"

#include "media/media_fixtures.hpp"
#include "source_test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

TEST(ProjectThumbNameTest, StemKeepsOnlyPlainCharacters) {
  EXPECT_EQ(project_thumb_stem("/p/my clip.final.mp4"), "my_clip_final");
  // One underscore replaces each character, not each byte: the four Thai characters take twelve
  // bytes in UTF-8. Bytes that are not valid UTF-8, as in the last stem below, give one underscore
  // each.
  EXPECT_EQ(project_thumb_stem("/p/คลิป.mp4"), "____");
  EXPECT_EQ(project_thumb_stem("/p/" + std::string(60, 'a') + ".mov"), std::string(48, 'a'));
  // A leading dot does not start an extension, so the whole name is the stem and the dot itself is
  // replaced. The same holds for ".mp4".
  EXPECT_EQ(project_thumb_stem("/p/.hidden"), "_hidden");
  EXPECT_EQ(project_thumb_stem("/p/.mp4"), "_mp4");
  EXPECT_EQ(project_thumb_stem("/p/a-b_c.mp4"), "a-b_c");
  EXPECT_EQ(project_thumb_stem(fs::path("/p/\xff\xfe.mp4")), "__");
  EXPECT_EQ(project_thumb_name("my_clip_final", 1234, 1700000000),
            "thumb-my_clip_final-1234-1700000000.jpg");
}

class ProjectThumbTest : public testing::MediaTest {
 protected:
  void SetUp() override {
    MediaTest::SetUp();
    project_ = dir() / "project";
    // thumbs is not created here, so a test can tell whether the call made it.
    fs::create_directories(project_ / "render");
  }
  fs::path project_;
};

TEST_F(ProjectThumbTest, MakesTheThumbnailOnceAndReplacesStaleOnes) {
  const auto video =
      testing::make_clip(project_ / "render" / "my clip.final.mp4",
                         {.width = 960, .height = 540, .seconds = 2, .audio = false});
  const auto thumbs = project_ / "render" / "thumbs";
  fs::create_directories(thumbs);
  // A size and time of 1 cannot match the real video. Old pictures are found by the prefix
  // "thumb-my_clip_final-", which also takes in the "-extra" one, while "thumb-other" stays.
  std::ofstream(thumbs / "thumb-my_clip_final-1-1.jpg") << "old";
  std::ofstream(thumbs / "thumb-my_clip_final-extra-1-1.jpg") << "prefix match";
  std::ofstream(thumbs / "thumb-other-1-1.jpg") << "other video";

  const auto made = make_project_thumb(project_, video.string(), 12.5);
  ASSERT_TRUE(made) << made.error().message;
  // The result has two layers: the line above rules out an error, and this one rules out a success
  // without a picture.
  ASSERT_TRUE(*made);
  const fs::path thumb(**made);
  EXPECT_EQ(thumb.parent_path(), thumbs);
  // The time in the name is in whole Unix seconds. The file clock has an epoch of its own, so it
  // is converted to the system clock first.
  EXPECT_EQ(
      thumb.filename().string(),
      project_thumb_name(
          "my_clip_final", fs::file_size(video),
          static_cast<std::uint64_t>(
              std::chrono::duration_cast<std::chrono::seconds>(
                  std::chrono::file_clock::to_sys(fs::last_write_time(video)).time_since_epoch())
                  .count())));
  // 960x540 is halved to 480x270, which keeps the shape.
  EXPECT_EQ(testing::picture_size(thumb), (std::pair<std::uint32_t, std::uint32_t>{480, 270}));
  EXPECT_FALSE(fs::exists(thumbs / "thumb-my_clip_final-1-1.jpg"));
  EXPECT_FALSE(fs::exists(thumbs / "thumb-my_clip_final-extra-1-1.jpg"));
  EXPECT_TRUE(fs::exists(thumbs / "thumb-other-1-1.jpg"));
  // The clip is 2 s long: the seek at 12.5 s gave nothing, so the frame came from 0.
  EXPECT_EQ(fake().runs_of("ffmpeg").size(), 2u);

  // Another seek time for the unchanged video: the same file, no ffmpeg.
  fake().reset();
  // The seek time is not part of the name, so 1.0 finds the picture made for 12.5.
  EXPECT_EQ(make_project_thumb(project_, video.string(), 1.0), made);
  EXPECT_TRUE(fake().runs().empty());
}

TEST_F(ProjectThumbTest, NoUsableVideoAnswersNothing) {
  // No value, blanks, a missing file and a folder all count as having no video yet, which is a
  // success with an empty answer.
  for (const std::optional<std::string>& video :
       {std::optional<std::string>(), std::optional<std::string>("   "),
        std::optional<std::string>((project_ / "absent.mp4").string()),
        std::optional<std::string>((project_ / "render").string())}) {
    const auto made = make_project_thumb(project_, video, std::nullopt);
    ASSERT_TRUE(made);
    EXPECT_EQ(*made, std::nullopt);
  }
  EXPECT_FALSE(fs::exists(project_ / "render" / "thumbs"));
}

TEST_F(ProjectThumbTest, VideoOutsideTheProjectIsRefused) {
  const auto outside = testing::make_clip(dir() / "outside.mp4", {.seconds = 0.2, .audio = false});
  fs::create_symlink(outside, project_ / "link.mp4");
  // Three ways out of the project: a direct path, one through "..", and a link. The link's own
  // path lies inside, so its target has to be resolved. The video exists in each case, so the
  // empty answer for missing files does not apply.
  for (const auto& video : {outside.string(), (project_ / ".." / "outside.mp4").string(),
                            (project_ / "link.mp4").string()}) {
    const auto made = make_project_thumb(project_, video, std::nullopt);
    ASSERT_FALSE(made) << video;
    EXPECT_STREQ(made.error().code, "invalid_request");
    EXPECT_EQ(made.error().message, "ไฟล์วิดีโอต้องอยู่ในโฟลเดอร์โปรเจกต์");
  }
  EXPECT_TRUE(fake().runs().empty());
}

TEST_F(ProjectThumbTest, GrabThatHangsEndsAtTheLimitAndLeavesNothing) {
  const auto video = testing::make_clip(project_ / "v.mp4", {.seconds = 0.2, .audio = false});
  fake().behave("ffmpeg", testing::FakeBehaviour::hanging());
  const auto made =
      make_project_thumb(project_, video.string(), std::nullopt, std::chrono::milliseconds(300));
  ASSERT_FALSE(made);
  EXPECT_STREQ(made.error().code, "ffmpeg_failed");
  EXPECT_EQ(made.error().message, "ประมวลผลวิดีโอไม่สำเร็จ (ดึงภาพปกโปรเจกต์)");
  EXPECT_EQ(made.error().detail, "timeout");
  // is_empty throws if the folder is missing, so this also shows that the folder was created and
  // that no partial picture stayed in it.
  EXPECT_TRUE(fs::is_empty(project_ / "render" / "thumbs"));
}

}  // namespace
}  // namespace zorvik::media
