// Zoom detection on gray stacks of a texture scaled about the centre, made in the test.
#include "reference/cuts/zoom_detection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace zorvik::reference {
namespace {

constexpr std::uint32_t kWidth = 114;
constexpr std::uint32_t kHeight = 64;

// Frame k shows the texture magnified by zoom(k) about the frame centre.
GrayFrames zooming(std::size_t frames, const std::function<double(std::size_t)>& zoom) {
  GrayFrames gray;
  gray.width = kWidth;
  gray.height = kHeight;
  gray.fps = 25;
  const double cx = (kWidth - 1) * 0.5;
  const double cy = (kHeight - 1) * 0.5;
  for (std::size_t k = 0; k < frames; ++k) {
    const double z = zoom(k);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
      for (std::uint32_t x = 0; x < kWidth; ++x) {
        const double u = (x - cx) / z + cx;
        const double v = (y - cy) / z + cy;
        const double value = 128 + 100 * std::sin(u / 2.3) * std::sin(v / 1.9);
        gray.data.push_back(static_cast<char>(static_cast<unsigned char>(std::lround(value))));
      }
    }
  }
  return gray;
}

// Still until frame `from`, then 7 % larger every 8 frames (the sampling step at 25 fps) until
// frame `to`, then still again.
std::function<double(std::size_t)> zoom_between(std::size_t from, std::size_t to) {
  return [from, to](std::size_t k) {
    const double steps = static_cast<double>(std::clamp(k, from, to) - from) / 8.0;
    return std::pow(1.07, steps);
  };
}

TEST(ZoomDetection, AScaledTextureIsAZoomAndAStillOneIsNot) {
  const auto still = detect_zooms(zooming(80, [](std::size_t) { return 1.0; }), {}, 3.2);
  EXPECT_EQ(still.events, 0u);
  EXPECT_EQ(still.per_min, 0);
  EXPECT_FALSE(still.present);
  EXPECT_EQ(still.confidence, Confidence::low);

  const GrayFrames one = zooming(80, zoom_between(16, 40));
  const double moved = zoom_difference(one.frame(16), one.frame(24), kWidth, kHeight, 1.0);
  const double matched = zoom_difference(one.frame(16), one.frame(24), kWidth, kHeight, 1.07);
  EXPECT_GE(moved, 3.0);
  EXPECT_LT(matched * 1.2, moved);
  // Detections at 0.96, 1.28 and 1.6 s, under a second apart: one move.
  const auto stats = detect_zooms(one, {}, 30);
  EXPECT_EQ(stats.events, 1u);
  EXPECT_EQ(stats.per_min, 2.0);
  EXPECT_FALSE(stats.present);
}

TEST(ZoomDetection, CutsTheFirstHalfSecondAndMerging) {
  // A cut between the sampled frames: the pair is skipped.
  EXPECT_EQ(
      detect_zooms(zooming(40, zoom_between(16, 24)), std::vector<std::size_t>{20}, 1.6).events,
      0u);
  // Within the first half second nothing counts.
  EXPECT_EQ(detect_zooms(zooming(40, zoom_between(0, 8)), {}, 1.6).events, 0u);
  // Two moves more than a second apart.
  const auto twice = [](std::size_t k) {
    return zoom_between(16, 24)(k) * zoom_between(64, 72)(k);
  };
  const auto stats = detect_zooms(zooming(100, twice), {}, 4);
  EXPECT_EQ(stats.events, 2u);
  EXPECT_TRUE(stats.present);
  EXPECT_EQ(stats.confidence, Confidence::low);
  EXPECT_EQ(zoom_difference(nullptr, nullptr, 1, 1, 1.0), 0);  // an empty window
}

}  // namespace
}  // namespace zorvik::reference
