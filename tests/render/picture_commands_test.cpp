// The small picture commands: colour sampling of clips, and the cut-away span under a stretch of
// the edited timeline.
#include "core/base64.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_text.hpp"
#include "render/color_sample.hpp"
#include "render/cutaway_span.hpp"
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
