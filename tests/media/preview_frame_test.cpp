// `media_preview_frame`: the grab's width and arguments, a frame of non-square pixels as a JPEG
// data URL, and its failures.
#include "media/preview_frame.hpp"

#include "core/base64.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/media_fixtures.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using testing::MediaTest;

// ffprobe's name of the MP4 family, whose seek lands on the keyframe before its target.
const std::optional<std::string> kMp4 = "mov,mp4,m4a,3gp,3g2,mj2";

// The width defaults to 640, is held between 64 and 3840, and an odd value goes down to the next
// even one, so 1081 becomes 1080.
TEST(PreviewFrame, WidthAndArguments) {
  EXPECT_EQ(preview_frame_width(std::nullopt), 640u);
  EXPECT_EQ(preview_frame_width(640), 640u);
  EXPECT_EQ(preview_frame_width(10), 64u);
  EXPECT_EQ(preview_frame_width(5000), 3840u);
  EXPECT_EQ(preview_frame_width(1081), 1080u);
  EXPECT_EQ(preview_frame_width(3839), 3838u);
  const auto args = preview_frame_args("/v/a.mp4", 12.3456, 640, kMp4);
  // The file goes in through media's door.
  std::vector<std::string> expected = {"-ss", "12.346"};
  const auto door = media_input("/v/a.mp4");
  expected.insert(expected.end(), door.begin(), door.end());
  // The first scale turns stored pixels into square ones, rounding to an even width: 1440 at 4:3
  // gives 2·round(960) = 1920. Only then does the fixed width apply, with -2 choosing a matching
  // even height.
  expected.insert(expected.end(),
                  {"-frames:v", "1", "-an", "-vf",
                   jpeg_frame_filter("scale='2*round(iw*sar/2)':ih,setsar=1,scale=640:-2"), "-q:v",
                   "5", "-f", "image2pipe", "-c:v", "mjpeg", "pipe:1"});
  // Five general arguments precede the seek, so index 5 is `-ss` and index 6 its value. The seek
  // stands before the input, which makes it an input option. A negative time becomes zero.
  EXPECT_EQ(std::vector<std::string>(args.begin() + 5, args.end()), expected);
  EXPECT_EQ(preview_frame_args("/v/a.mp4", -3, 640, kMp4)[6], "0.000");
}

// A width of 640 gives a height of 640·1080/1920 = 360 only if the sample aspect ratio is applied;
// treating the 1440 stored pixels as square would give 480.
TEST_F(MediaTest, PreviewFrameOfNonSquarePixels) {
  const auto clip = testing::make_anamorphic_clip(dir() / "wide.mp4");
  const auto url = media_preview_frame(clip.string(), 0, std::nullopt);
  ASSERT_TRUE(url) << url.error().message << " " << url.error().detail.value_or("");
  ASSERT_TRUE(url->starts_with("data:image/jpeg;base64,"));
  // 23 is the length of the data URL prefix checked above.
  const auto jpeg = core::base64_decode(url->substr(23));
  ASSERT_TRUE(jpeg);
  ASSERT_GE(jpeg->size(), 3u);
  EXPECT_EQ(jpeg->substr(0, 3), std::string("\xFF\xD8\xFF"));
  // The display shape: 1440×1080 at 4:3 shows as 16:9.
  const fs::path file = dir() / "frame.jpg";
  { std::ofstream(file, std::ios::binary) << *jpeg; }
  // Raw gray video takes one byte per pixel, so the file size is width times height. The braces
  // around the stream above close it, so ffmpeg reads a complete JPEG.
  testing::run_real_ffmpeg({"-i", file.string(), "-vf", "scale=iw:ih", "-f", "rawvideo", "-pix_fmt",
                            "gray", (dir() / "frame.raw").string()});
  EXPECT_EQ(fs::file_size(dir() / "frame.raw"), 640u * 360u);
}

// A time past the end is an ffmpeg failure with its own detail, while a missing file is
// `not_found`. A folder counts as missing too, which is why `dir()` itself is in the list.
TEST_F(MediaTest, PreviewFrameFailures) {
  const auto clip = testing::make_clip(dir() / "short.mp4", {.seconds = 1});
  auto failed = media_preview_frame(clip.string(), 30, 320);
  ASSERT_FALSE(failed);
  EXPECT_STREQ(failed.error().code, "ffmpeg_failed");
  EXPECT_EQ(failed.error().detail, "no frame at this time");
  for (const fs::path& missing : {dir() / "gone.mp4", dir()}) {
    failed = media_preview_frame(missing.string(), 0, std::nullopt);
    ASSERT_FALSE(failed);
    EXPECT_STREQ(failed.error().code, "not_found");
    EXPECT_EQ(failed.error().message, "ไม่พบไฟล์ " + missing.string() + " ไฟล์อาจถูกย้ายหรือลบไปแล้ว");
  }
}

}  // namespace
}  // namespace zorvik::media
