/*
 * Condenses raw RGB frames into four rounded averages and a preset name. The frame view cuts its
 * bytes into whole frames, the loop gathers running sums over them, and the means taken from those
 * sums pick the preset before they are rounded. Without a sampled pixel the result keeps its zeros
 * and "original".
 */
#include "media/frame_color_stats.hpp"

#include <algorithm>
#include <cmath>

namespace zorvik::media {

namespace {

double round_hundredths(double value) {
  const double rounded = std::round(value * 100.0) / 100.0;
  // A small negative such as -0.001 rounds to -0.0, which equals 0 and is returned as plain 0.0.
  return rounded == 0 ? 0.0 : rounded;
}

}  // namespace

std::size_t RawFrames::count() const {
  const std::size_t size = static_cast<std::size_t>(width) * height * 3;
  return size == 0 ? 0 : bytes.size() / size;
}

std::string_view RawFrames::frame(std::size_t i) const {
  const std::size_t size = static_cast<std::size_t>(width) * height * 3;
  return bytes.substr(i * size, size);
}

FrameColorStats frame_color_stats(const RawFrames& frames) {
  double sum_y = 0;
  double sum_y2 = 0;
  double sum_s = 0;
  double sum_w = 0;
  std::uint64_t visited = 0;
  for (std::size_t f = 0; f < frames.count(); ++f) {
    const std::string_view frame = frames.frame(f);
    for (std::size_t p = 0; p * 3 + 2 < frame.size(); p += 2) {
      const auto r = static_cast<unsigned char>(frame[p * 3]);
      const auto g = static_cast<unsigned char>(frame[p * 3 + 1]);
      const auto b = static_cast<unsigned char>(frame[p * 3 + 2]);
      const double y = 0.299 * r + 0.587 * g + 0.114 * b;
      const int max = std::max({r, g, b});
      const int min = std::min({r, g, b});
      sum_y += y;
      sum_y2 += y * y;
      sum_s += max == 0 ? 0.0 : static_cast<double>(max - min) / max;
      sum_w += static_cast<double>(r) - b;
      ++visited;
    }
  }
  FrameColorStats stats{.preset = "original"};
  if (visited == 0) {
    return stats;
  }
  const double n = static_cast<double>(visited);
  const double m = sum_y / n;
  // Variance as mean square minus squared mean; on a flat picture rounding can leave it just below
  // zero, where the root would be NaN.
  const double c = std::sqrt(std::max(0.0, sum_y2 / n - m * m));
  const double s = sum_s / n;
  const double w = sum_w / n;
  // The first match wins, so a saturated warm picture is "vivid"; 0.418 misses it though reported
  // as 0.42.
  if (s >= 0.42) {
    stats.preset = "vivid";
    stats.strong = s >= 0.5;
  } else if (w >= 22) {
    stats.preset = "warm";
  } else if (s <= 0.28 && c >= 62) {
    stats.preset = "cinematic";
  }
  stats.brightness = round_hundredths(m);
  stats.saturation = round_hundredths(s);
  stats.contrast = round_hundredths(c);
  stats.warmth = round_hundredths(w);
  return stats;
}

}  // namespace zorvik::media
