// The small picture commands: a preview frame as a JPEG data URL, colour sampling of clips, and
// the cut-away span under a stretch of the edited timeline.
#include "core/base64.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_text.hpp"
#include "render/color_sample.hpp"
#include "render/cutaway_span.hpp"
#include "render/preview_frame.hpp"
#include "render/render_test_support.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

namespace fs = std::filesystem;
using media::testing::MediaTest;

// ffprobe's name of the MP4 family, whose seek lands on the keyframe before its target.
const std::optional<std::string> kMp4 = "mov,mp4,m4a,3gp,3g2,mj2";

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
  const auto door = media::media_input("/v/a.mp4");
  expected.insert(expected.end(), door.begin(), door.end());
  expected.insert(expected.end(),
                  {"-frames:v", "1", "-an", "-vf",
                   media::jpeg_frame_filter("scale='2*round(iw*sar/2)':ih,setsar=1,scale=640:-2"),
                   "-q:v", "5", "-f", "image2pipe", "-c:v", "mjpeg", "pipe:1"});
  EXPECT_EQ(std::vector<std::string>(args.begin() + 5, args.end()), expected);
  EXPECT_EQ(preview_frame_args("/v/a.mp4", -3, 640, kMp4)[6], "0.000");
}

TEST_F(MediaTest, PreviewFrameOfNonSquarePixels) {
  const auto clip = media::testing::make_anamorphic_clip(dir() / "wide.mp4");
  const auto url = media_preview_frame(clip.string(), 0, std::nullopt);
  ASSERT_TRUE(url) << url.error().message << " " << url.error().detail.value_or("");
  ASSERT_TRUE(url->starts_with("data:image/jpeg;base64,"));
  const auto jpeg = core::base64_decode(url->substr(23));
  ASSERT_TRUE(jpeg);
  ASSERT_GE(jpeg->size(), 3u);
  EXPECT_EQ(jpeg->substr(0, 3), std::string("\xFF\xD8\xFF"));
  // The display shape: 1440×1080 at 4:3 shows as 16:9.
  const fs::path file = dir() / "frame.jpg";
  { std::ofstream(file, std::ios::binary) << *jpeg; }
  media::testing::run_real_ffmpeg({"-i", file.string(), "-vf", "scale=iw:ih", "-f", "rawvideo",
                                   "-pix_fmt", "gray", (dir() / "frame.raw").string()});
  EXPECT_EQ(fs::file_size(dir() / "frame.raw"), 640u * 360u);
}

TEST_F(MediaTest, PreviewFrameFailures) {
  const auto clip = media::testing::make_clip(dir() / "short.mp4", {.seconds = 1});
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

TEST(ColorStats, PresetsAndNumbers) {
  const std::string grey(4 * 4 * 3, static_cast<char>(128));
  auto stats = frame_color_stats(RawFrames{.bytes = grey, .width = 4, .height = 4});
  EXPECT_EQ(stats.preset, "original");
  EXPECT_EQ(stats.brightness, 128);
  EXPECT_EQ(stats.contrast, 0);
  EXPECT_EQ(stats.saturation, 0);
  EXPECT_EQ(stats.warmth, 0);

  std::string red;
  for (int i = 0; i < 16; ++i) {
    red += "\xFF";
    red += std::string(2, '\0');
  }
  stats = frame_color_stats(RawFrames{.bytes = red, .width = 4, .height = 4});
  EXPECT_EQ(stats.preset, "vivid");
  EXPECT_TRUE(stats.strong);
  EXPECT_EQ(stats.saturation, 1);
  EXPECT_EQ(stats.warmth, 255);
  EXPECT_EQ(stats.contrast, 0);
  EXPECT_NEAR(stats.brightness, 76.245, 0.006);

  stats = frame_color_stats(RawFrames{.bytes = "", .width = 4, .height = 4});
  EXPECT_EQ(stats.preset, "original");
  EXPECT_EQ(stats.brightness, 0);
  EXPECT_EQ(frame_color_stats(RawFrames{.bytes = grey, .width = 0, .height = 4}).brightness, 0);
}

TEST_F(MediaTest, ColorSampleOfARedClip) {
  const fs::path clip = dir() / "red.mp4";
  media::testing::run_real_ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x90:r=25:d=2", "-c:v",
                                   "libx264", "-pix_fmt", "yuv444p", clip.string()});
  std::vector<ColorSampleAt> samples{{clip.string(), 0.5},
                                     {clip.string(), -2},
                                     {clip.string(), 30},  // past the end: no frame
                                     {(dir() / "gone.mp4").string(), 1}};
  const auto reply = media_color_sample(samples);
  ASSERT_TRUE(reply) << reply.error().message;
  EXPECT_EQ(reply->frames, 2u);
  EXPECT_GT(reply->saturation, 0.9);
  EXPECT_GT(reply->warmth, 230);
  EXPECT_LT(reply->contrast, 2);
  EXPECT_NEAR(reply->brightness, 76, 6);

  // A named pipe is passed over without starting ffmpeg on it, which would wait for a writer.
  const fs::path pipe = dir() / "frames.pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  fake().reset();
  const auto beside_pipe = media_color_sample({{pipe.string(), 0.5}, {clip.string(), 0.5}});
  ASSERT_TRUE(beside_pipe) << beside_pipe.error().message;
  EXPECT_EQ(beside_pipe->frames, 1u);
  // One grab and one probe, both of the clip.
  EXPECT_EQ(fake().runs_of("ffmpeg").size(), 1u);
  EXPECT_EQ(fake().runs_of("ffprobe").size(), 1u);
  const auto only_pipe = media_color_sample({{pipe.string(), 0.5}});
  ASSERT_FALSE(only_pipe);
  EXPECT_EQ(only_pipe.error().message, "อ่านภาพจากคลิปไม่ได้");

  // Only the first 8 entries count, even when later ones would give a frame.
  std::vector<ColorSampleAt> late(8, ColorSampleAt{(dir() / "gone.mp4").string(), 0});
  late.push_back({clip.string(), 0.5});
  late.push_back({clip.string(), 1.0});
  for (const auto& refused : {media_color_sample(late), media_color_sample({})}) {
    ASSERT_FALSE(refused);
    EXPECT_STREQ(refused.error().code, "invalid_request");
    EXPECT_EQ(refused.error().message, "อ่านภาพจากคลิปไม่ได้");
  }
}

TEST(CutawaySpan, OneRangeHoldsTheSpan) {
  Edl edl;
  for (const auto& [start, end] : {std::pair{10.0, 14.0}, std::pair{20.0, 25.0}}) {
    Range range;
    range.source = "s1";
    range.start = start;
    range.end = end;
    edl.ranges.push_back(range);
  }
  EXPECT_EQ(cutaway_span(edl, 5, 2), (CutawaySpan{"s1", 21, 23}));
  EXPECT_EQ(cutaway_span(edl, 3, 2), std::nullopt);  // crosses the join at 4
  EXPECT_EQ(cutaway_span(edl, 3.999, 0.002), (CutawaySpan{"s1", 13.999, 14}));
  EXPECT_EQ(cutaway_span(edl, 1, 0), std::nullopt);
  EXPECT_EQ(cutaway_span(edl, 1, -0.0), std::nullopt);
  EXPECT_EQ(cutaway_span(edl, -0.5, 1), std::nullopt);
  EXPECT_EQ(cutaway_span(edl, NAN, 1), std::nullopt);
  EXPECT_EQ(cutaway_span(Edl{}, 0, 1), std::nullopt);
}

}  // namespace
}  // namespace zorvik::render
