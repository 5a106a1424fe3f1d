/*
 * Feeds small hand-made RGB frames to the colour statistics and checks the numbers and the preset
 * chosen from them, including input with no pixels.
 */
#include "media/frame_color_stats.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::media {
namespace {

TEST(ColorStats, PresetsAndNumbers) {
  // 4 x 4 pixels of three bytes each, all alike, so nothing but brightness can differ from zero.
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
  // Red alone carries a luma weight of 0.299, and 0.299 * 255 = 76.245.
  EXPECT_NEAR(stats.brightness, 76.245, 0.006);

  // No bytes, or a zero width, must give the neutral result and not divide by a pixel count of
  // zero.
  stats = frame_color_stats(RawFrames{.bytes = "", .width = 4, .height = 4});
  EXPECT_EQ(stats.preset, "original");
  EXPECT_EQ(stats.brightness, 0);
  EXPECT_EQ(frame_color_stats(RawFrames{.bytes = grey, .width = 0, .height = 4}).brightness, 0);
}

}  // namespace
}  // namespace zorvik::media
