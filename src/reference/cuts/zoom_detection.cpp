/*
 * Steps through the gray stack in pairs of frames and asks whether scaling the earlier frame
 * explains the later one better than leaving it alone. zoom_difference supplies the measure, at
 * scale 1 for plain change and at each of kZoomScales for a zoom. detect_zooms compares the two,
 * collects the times that pass and then merges close ones into events.
 */
#include "reference/cuts/zoom_detection.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace zorvik::reference {

namespace {

constexpr std::array<double, 6> kZoomScales = {0.88, 0.93, 0.97, 1.03, 1.07, 1.13};
constexpr double kMovedFloor = 3.0;
constexpr double kZoomRatio = 1.2;
constexpr double kQuietStartSec = 0.5;
constexpr double kMergeSec = 1.0;

}  // namespace

const core::record::Table& ZoomStats::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ZoomStats::events>("events"),
      record::written<&ZoomStats::per_min>("perMin"),
      record::written<&ZoomStats::present>("present"),
      record::written<&ZoomStats::confidence>("confidence"),
  };
  static constexpr record::Table kTable{"ZoomStats", kFields};
  return kTable;
}

double zoom_difference(const std::uint8_t* a, const std::uint8_t* b, std::size_t width,
                       std::size_t height, double scale) {
  const auto x_from = static_cast<std::size_t>(0.15 * static_cast<double>(width));
  const auto x_to = static_cast<std::size_t>(0.85 * static_cast<double>(width));
  const auto y_from = static_cast<std::size_t>(0.15 * static_cast<double>(height));
  const auto y_to = static_cast<std::size_t>(0.85 * static_cast<double>(height));
  if (x_from >= x_to || y_from >= y_to) {
    return 0.0;
  }
  const double cx = (static_cast<double>(width) - 1) * 0.5;
  const double cy = (static_cast<double>(height) - 1) * 0.5;
  const double max_x = static_cast<double>(width) - 1;
  const double max_y = static_cast<double>(height) - 1;
  double sum = 0;
  for (std::size_t y = y_from; y < y_to; ++y) {
    // Maps each target row back to its source row, so a scale above 1 reads nearer the centre and
    // enlarges: with the centre at 50 and scale 1.2, row 80 reads row 75. The clamp keeps the
    // reads inside the frame.
    const double sy = std::clamp((static_cast<double>(y) - cy) / scale + cy, 0.0, max_y);
    const auto y0 = static_cast<std::size_t>(std::floor(sy));
    // On the last row the lower neighbour is the row itself, so the blend does not read past the
    // frame.
    const std::size_t y1 = std::min(y0 + 1, height - 1);
    const double fy = sy - static_cast<double>(y0);
    for (std::size_t x = x_from; x < x_to; ++x) {
      const double sx = std::clamp((static_cast<double>(x) - cx) / scale + cx, 0.0, max_x);
      const auto x0 = static_cast<std::size_t>(std::floor(sx));
      const std::size_t x1 = std::min(x0 + 1, width - 1);
      const double fx = sx - static_cast<double>(x0);
      const double sample = a[y0 * width + x0] * (1 - fx) * (1 - fy) +
                            a[y0 * width + x1] * fx * (1 - fy) +
                            a[y1 * width + x0] * (1 - fx) * fy + a[y1 * width + x1] * fx * fy;
      sum += std::abs(static_cast<double>(b[y * width + x]) - sample);
    }
  }
  return sum / static_cast<double>((x_to - x_from) * (y_to - y_from));
}

ZoomStats detect_zooms(const GrayFrames& gray, std::span<const std::size_t> cuts, double duration) {
  const std::size_t n = gray.count();
  const double fps = gray.fps;
  std::vector<double> detections;
  if (fps > 0 && std::isfinite(fps)) {
    // At 10 frames per second the step is 3; at very low rates it stays at least 1, without which
    // the loop would not advance.
    const auto step = static_cast<std::size_t>(std::max<long long>(std::llround(0.3 * fps), 1));
    for (std::size_t prev = 0, cur = step; step < n && cur < n; prev = cur, cur += step) {
      // A cut index is the first frame of the new shot. For the pair 3 and 6 a cut at 3 is
      // harmless, while one at 4, 5 or 6 separates the two.
      const bool across_cut = std::any_of(cuts.begin(), cuts.end(),
                                          [&](std::size_t c) { return prev < c && c <= cur; });
      if (across_cut) {
        continue;
      }
      if (static_cast<double>(prev) / fps < kQuietStartSec) {
        continue;
      }
      const std::uint8_t* a = gray.frame(prev);
      const std::uint8_t* b = gray.frame(cur);
      const double moved = zoom_difference(a, b, gray.width, gray.height, 1.0);
      // Nearly still pairs stop here, which spares them the six scaled comparisons and keeps tiny
      // differences from forming a large ratio.
      if (!(moved >= kMovedFloor)) {
        continue;
      }
      double best = std::numeric_limits<double>::infinity();
      for (const double scale : kZoomScales) {
        best = std::min(best, zoom_difference(a, b, gray.width, gray.height, scale));
      }
      // A change of 6 that drops to 4 when scaled gives 1.5 and passes; one that drops to 5.5
      // gives 1.09 and fails. The 0.1 minimum prevents division by zero on a perfect match.
      if (moved / std::max(best, 0.1) >= kZoomRatio) {
        detections.push_back(static_cast<double>(cur) / fps);
      }
    }
  }
  ZoomStats stats;
  std::optional<double> previous;
  for (const double t : detections) {
    if (!previous || t - *previous >= kMergeSec) {
      ++stats.events;
    }
    // Updated for merged detections too, so one long zoom detected every 0.3 s stays a single
    // event however long it lasts.
    previous = t;
  }
  const double events = static_cast<double>(stats.events);
  stats.per_min = round2(events / std::max(duration / 60.0, 1e-9));
  stats.present = stats.events >= 2;
  stats.confidence = stats.events >= 4 ? Confidence::medium : Confidence::low;
  return stats;
}

}  // namespace zorvik::reference
