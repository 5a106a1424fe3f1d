/*
 * Checks the poster and filmstrip pictures taken from a source, first as plain text and times,
 * then by real ffmpeg runs through the process-wide fake folder. The thumbnail tests hand a
 * `MediaInfo` record to `make_video_thumbs` or `make_image_thumbs`, then look at the returned
 * names, the files on disk and the logged runs. Seek times follow the duration in that record, not
 * the file, which lets a test ask for frames that do not exist. Run counts show whether a failed
 * grab was tried again at time zero.
 */
#include "media/preview_frames.hpp"

#include "media/media_fixtures.hpp"
#include "source_test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;

std::string arg_after(const std::vector<std::string>& args, std::string_view option) {
  const auto it = std::find(args.begin(), args.end(), option);
  return it == args.end() || it + 1 == args.end() ? std::string("<none>") : *(it + 1);
}

// Filmstrip times are the middles of six equal parts, rounded to milliseconds: 12 s has parts of 2
// s, so the first middle is 1. A duration of zero or less gives the single time 0.
TEST(PreviewFramesTextTest, SeekTimesAndFilters) {
  EXPECT_EQ(filmstrip_times(12), (std::vector<double>{1, 3, 5, 7, 9, 11}));
  EXPECT_EQ(filmstrip_times(100), (std::vector<double>{8.333, 25, 41.667, 58.333, 75, 91.667}));
  EXPECT_EQ(filmstrip_times(0), (std::vector<double>{0}));
  EXPECT_EQ(filmstrip_times(-1), (std::vector<double>{0}));
  EXPECT_EQ(seek_text(1.2), "1.200");
  EXPECT_EQ(seek_text(-1), "0.000");
  // NaN needs its own handling, since it compares false with both ends of a range; huge values
  // stop at 86400 s.
  EXPECT_EQ(seek_text(std::nan("")), "0.000");
  EXPECT_EQ(seek_text(1e308), "86400.000");

  MediaInfo anamorphic;
  anamorphic.sar = {4, 3};
  anamorphic.width = 1920;
  anamorphic.height = 1080;
  // Non-square pixels are first scaled to the size in the record with setsar=1, so the poster
  // filter then fits the display shape. The default record below needs no such step and leaves the
  // filter as it is.
  EXPECT_EQ(thumb_filter(anamorphic, kPosterFilter),
            "scale=1920:1080,setsar=1,scale=640:640:force_original_aspect_ratio=decrease");
  EXPECT_EQ(thumb_filter(MediaInfo{}, kPosterFilter), kPosterFilter);
}

class PreviewFramesTest : public testing::MediaTest {};

// The poster is taken at a tenth of the duration, 1.2 s here, and the strip at 1 to 11 s. The
// callback reports the six strip frames but not the poster.
TEST_F(PreviewFramesTest, VideoGetsAPosterAndSixFrames) {
  const auto clip = testing::make_clip(
      dir() / "clip.mp4", {.width = 1280, .height = 720, .seconds = 12, .rate = 5, .audio = false});
  MediaInfo info;
  info.duration = 12;
  info.width = 960;
  info.height = 540;
  info.format_name = "mov,mp4,m4a,3gp,3g2,mj2";  // as the probe names an MP4: an exact seek
  std::vector<std::size_t> frames_done;
  const core::CancelFlag flag;
  const auto names =
      make_video_thumbs({.input = clip, .info = info, .source_folder = dir(), .suffix = ""}, flag,
                        [&](std::size_t i) { frames_done.push_back(i); });
  ASSERT_TRUE(names) << names.error().message;
  EXPECT_EQ(names->poster, "poster.jpg");
  EXPECT_EQ(names->filmstrip,
            (std::vector<std::string>{"filmstrip_0.jpg", "filmstrip_1.jpg", "filmstrip_2.jpg",
                                      "filmstrip_3.jpg", "filmstrip_4.jpg", "filmstrip_5.jpg"}));
  EXPECT_EQ(frames_done, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(testing::picture_size(dir() / "poster.jpg"),
            (std::pair<std::uint32_t, std::uint32_t>{640, 360}));
  // 160 high at 16:9 would be 284.4 wide; the result is the even 284.
  EXPECT_EQ(testing::picture_size(dir() / "filmstrip_3.jpg"),
            (std::pair<std::uint32_t, std::uint32_t>{284, 160}));

  const auto runs = fake().runs_of("ffmpeg");
  // One poster and six strip frames, with no second tries. The poster runs first and the last
  // strip frame is run 6.
  ASSERT_EQ(runs.size(), 7u);
  EXPECT_EQ(arg_after(runs[0].args, "-ss"), "1.200");
  EXPECT_EQ(arg_after(runs[0].args, "-i"), "file:" + clip.string());
  EXPECT_EQ(arg_after(runs[6].args, "-ss"), "11.000");
  // Nothing but the clip and the seven pictures: the temporaries are gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 8);
}

// A recorded duration of 2 s puts the poster at 0.2 s and the strip at 0.167, 0.5, 0.833, 1.167,
// 1.5 and 1.833 s. Seven first tries plus three repeats at zero make the ten runs.
TEST_F(PreviewFramesTest, AFrameThatCannotBeDecodedIsTakenAtZero) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 1, .audio = false});
  MediaInfo info;
  // The record claims more than the file holds: seeks past its end yield no frame.
  info.duration = 2;
  const core::CancelFlag flag;
  const auto names = make_video_thumbs(
      {.input = clip, .info = info, .source_folder = dir(), .suffix = "-v3"}, flag);
  ASSERT_TRUE(names) << names.error().message;
  // The suffix goes before the frame number, not at the end of the name.
  EXPECT_EQ(names->poster, "poster-v3.jpg");
  EXPECT_EQ(names->filmstrip.back(), "filmstrip-v3_5.jpg");
  EXPECT_TRUE(fs::exists(dir() / "filmstrip-v3_5.jpg"));
  // The three frames past the end (1.167, 1.5 and 1.833 s) were tried twice.
  EXPECT_EQ(fake().runs_of("ffmpeg").size(), 10u);
}

// When time zero fails as well, the sequence stops without trying the strip. The error carries a
// reason worked out from ffmpeg's standard error and names the step in its message.
TEST_F(PreviewFramesTest, FailureAtZeroEndsTheSequence) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 1, .audio = false});
  fake().behave("ffmpeg",
                testing::FakeBehaviour::failing(1, "Invalid data found when processing input"));
  MediaInfo info;
  info.duration = 1;
  const core::CancelFlag flag;
  const auto names =
      make_video_thumbs({.input = clip, .info = info, .source_folder = dir(), .suffix = ""}, flag);
  ASSERT_FALSE(names);
  EXPECT_STREQ(names.error().code, "ffmpeg_failed");
  EXPECT_EQ(names.error().reason, std::string_view("invalid_data"));
  EXPECT_NE(names.error().message.find("(ดึงภาพตัวอย่าง)"), std::string::npos);
  // The poster at 0.1 s failed, then at 0: two runs, nothing more.
  EXPECT_EQ(fake().runs_of("ffmpeg").size(), 2u);
  EXPECT_FALSE(fs::exists(dir() / "poster.jpg"));
}

// 1000×800 fits the 640 box at a factor of 0.64, giving 640×512. A still gets one strip frame and
// no `-ss` in its runs, as it has no timeline to seek in.
TEST_F(PreviewFramesTest, ImageGetsPosterAndOneFrameWithoutSeeking) {
  const auto photo = testing::make_jpeg(dir() / "photo.png.jpg", 1000, 800);
  MediaInfo info;
  info.width = 1000;
  info.height = 800;
  const core::CancelFlag flag;
  const auto names =
      make_image_thumbs({.input = photo, .info = info, .source_folder = dir(), .suffix = ""}, flag);
  ASSERT_TRUE(names) << names.error().message;
  EXPECT_EQ(names->poster, "poster.jpg");
  EXPECT_EQ(names->filmstrip, std::vector<std::string>{"filmstrip_0.jpg"});
  EXPECT_EQ(testing::picture_size(dir() / "poster.jpg"),
            (std::pair<std::uint32_t, std::uint32_t>{640, 512}));
  for (const auto& run : fake().runs_of("ffmpeg")) {
    EXPECT_EQ(arg_after(run.args, "-ss"), "<none>");
  }
}

TEST_F(PreviewFramesTest, ImageWithoutAFrameFails) {
  const auto photo = dir() / "photo.png";
  // The temporary stream closes at the end of the statement, so the text is on disk before ffmpeg
  // opens the file.
  std::ofstream(photo) << "not a picture";
  const core::CancelFlag flag;
  const auto names = make_image_thumbs(
      {.input = photo, .info = MediaInfo{}, .source_folder = dir(), .suffix = ""}, flag);
  ASSERT_FALSE(names);
  EXPECT_STREQ(names.error().code, "ffmpeg_failed");
  EXPECT_NE(names.error().message.find("(อ่านรูป)"), std::string::npos);
  // No seek was made, so there is nothing to repeat at zero and one run is enough to fail.
  EXPECT_EQ(fake().runs_of("ffmpeg").size(), 1u);
}

// The hanging wrapper never ends by itself, so only the deadline can finish this grab. The caller
// gets the error stored in the deadline.
TEST_F(PreviewFramesTest, GrabPastItsDeadlineStopsWithTheDeadlineError) {
  const auto clip = testing::make_clip(dir() / "clip.mp4", {.seconds = 1, .audio = false});
  fake().behave("ffmpeg", testing::FakeBehaviour::hanging());
  const core::CancelFlag flag;
  const GrabDeadline deadline{std::chrono::steady_clock::now() + std::chrono::seconds(2),
                              core::app_error_new("ffmpeg_failed", "too slow")};
  // A time of 5 s is above zero, so an ordinary failure here could be retried at 0; the run count
  // below shows that a passed deadline rules that out.
  const auto made = extract_frame_jpeg(clip, "scale=480:480", dir() / "t.jpg", 5, flag, deadline);
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().message, "too slow");
  // No retry at 0 once the time is up, and no temporary left.
  EXPECT_EQ(fake().runs_of("ffmpeg").size(), 1u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace zorvik::media
