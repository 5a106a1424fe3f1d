/*
 * Measures how a picture shakes and works out the shifts and zoom that steady it. estimate_motion
 * compares neighbouring frames of one byte per pixel and gives a shift for each pair; camera_path
 * adds these up into a path in fractions of the frame. Smoothing that path gives the intended
 * movement, and what is left over is the shake. shake_score condenses the rest into one number,
 * while full_stab_record turns it into a correction for each frame. The functions share no state,
 * so frames can be fed in pieces as long as the last frame is handed on.
 */
#include "render/stab_analysis.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorvik::render {

namespace {

// Mean absolute difference of sampled bytes above which two frames are different shots.
constexpr double kCutThreshold = 40;
// In percent of the frame size, the unit of shake_score: 0.25 stands for a typical deviation of a
// quarter of a percent.
constexpr double kApplyShakeScore = 0.25;

// Halving, rounding and doubling gives an even number, at least 8: 145 becomes 72.5, then 73, then
// 146.
std::uint32_t half_rounded_even(double side) {
  const double half = std::round(side / 2);
  return 2 * static_cast<std::uint32_t>(std::max(4.0, half));
}

// Takes a copy because it sorts. No values give 0, which pair_shift uses as "no movement"; an even
// count gives the mean of the middle two.
double median_of(std::vector<double> values) {
  if (values.empty()) {
    return 0;
  }
  std::ranges::sort(values);
  const std::size_t mid = values.size() / 2;
  return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// Per column, the mean over rows [top, bottom).
std::vector<double> column_profile(const unsigned char* frame, std::uint32_t width,
                                   std::uint32_t top, std::uint32_t bottom) {
  std::vector<double> profile(width, 0.0);
  for (std::uint32_t row = top; row < bottom; ++row) {
    const unsigned char* line = frame + static_cast<std::size_t>(row) * width;
    for (std::uint32_t col = 0; col < width; ++col) {
      profile[col] += line[col];
    }
  }
  // A frame lower than three rows can yield an empty band; the floor of 1 avoids dividing by zero.
  const double rows = std::max<std::uint32_t>(1, bottom - top);
  for (double& value : profile) {
    value /= rows;
  }
  return profile;
}

// Per row, the mean over columns [left, right).
std::vector<double> row_profile(const unsigned char* frame, std::uint32_t width,
                                std::uint32_t height, std::uint32_t left, std::uint32_t right) {
  std::vector<double> profile(height, 0.0);
  const double columns = std::max<std::uint32_t>(1, right - left);
  for (std::uint32_t row = 0; row < height; ++row) {
    const unsigned char* line = frame + static_cast<std::size_t>(row) * width;
    double sum = 0;
    for (std::uint32_t col = left; col < right; ++col) {
      sum += line[col];
    }
    profile[row] = sum / columns;
  }
  return profile;
}

// Reduces both frames to brightness profiles and finds how far one must slide to match the other,
// sideways from columns and up or down from rows. Three bands vote on each axis and the median
// wins, so something moving in one band does not pass for camera movement: 1, 1.2 and 9 give 1.2.
FrameShift pair_shift(const unsigned char* previous, const unsigned char* current,
                      std::uint32_t width, std::uint32_t height) {
  const std::size_t length = static_cast<std::size_t>(width) * height;
  double difference = 0;
  std::size_t samples = 0;
  // Every seventh byte is enough to judge the whole frame and costs less than reading them all.
  for (std::size_t i = 0; i < length; i += 7) {
    difference += std::abs(static_cast<int>(previous[i]) - static_cast<int>(current[i]));
    ++samples;
  }
  // A cut counts as no movement; matching two unrelated pictures would put a false jump into the
  // path, and every later point would carry it.
  if (samples > 0 && difference / static_cast<double>(samples) > kCutThreshold) {
    return {};
  }
  // The search reaches 8 percent of the side, at least 2 pixels: 20 for a width of 256. Faster
  // movement cannot be found.
  const std::int64_t rx =
      std::max<std::int64_t>(2, std::llround(0.08 * static_cast<double>(width)));
  const std::int64_t ry =
      std::max<std::int64_t>(2, std::llround(0.08 * static_cast<double>(height)));
  std::vector<double> horizontal;
  std::vector<double> vertical;
  // Multiplying before dividing leaves no gap between bands: a height of 256 splits at 85 and 170.
  // A band too flat to match casts no vote.
  for (std::uint32_t band = 0; band < 3; ++band) {
    const std::uint32_t top = band * height / 3;
    const std::uint32_t bottom = (band + 1) * height / 3;
    if (const auto shift = profile_shift(column_profile(previous, width, top, bottom),
                                         column_profile(current, width, top, bottom), rx)) {
      horizontal.push_back(*shift);
    }
    const std::uint32_t left = band * width / 3;
    const std::uint32_t right = (band + 1) * width / 3;
    if (const auto shift = profile_shift(row_profile(previous, width, height, left, right),
                                         row_profile(current, width, height, left, right), ry)) {
      vertical.push_back(*shift);
    }
  }
  return {median_of(std::move(horizontal)), median_of(std::move(vertical))};
}

}  // namespace

double round_to(double value, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  // Negative zero equals zero, so this turns a rounded -0.000001 into plain 0 and keeps "-0" out
  // of the JSON.
  return rounded == 0 ? 0.0 : rounded;
}

// Scales the longer side to 256 and keeps the proportions: 1080 by 1920 becomes 144 by 256. The
// floor of 2 avoids dividing by zero.
AnalysisSize stab_analysis_size(std::uint32_t width, std::uint32_t height) {
  const double w = std::max<std::uint32_t>(width, 2);
  const double h = std::max<std::uint32_t>(height, 2);
  const double s = 256 / std::max(w, h);
  return {half_rounded_even(w * s), half_rounded_even(h * s)};
}

// Caps the rate at 30, so 60 becomes 30 and 25 stays; a NaN, infinite or too low rate also becomes
// 30.
double stab_analysis_rate(double probed_fps) {
  if (std::isfinite(probed_fps) && probed_fps > 1) {
    return std::min(probed_fps, 30.0);
  }
  return 30;
}

// A positive result means the content of `a` lies further along in `b`. The two must be equally
// long; the answer is empty when `a` has too little detail to match.
std::optional<double> profile_shift(std::span<const double> a, std::span<const double> b,
                                    std::int64_t radius) {
  if (a.size() < 2 || b.size() != a.size()) {
    return std::nullopt;
  }
  const auto m = static_cast<std::int64_t>(a.size() - 1);
  std::vector<double> ga(static_cast<std::size_t>(m));
  std::vector<double> gb(static_cast<std::size_t>(m));
  double flat = 0;
  // Differences between neighbours are compared instead of brightness, so a picture that gets
  // evenly brighter does not look like movement.
  for (std::int64_t i = 0; i < m; ++i) {
    ga[i] = a[i + 1] - a[i];
    gb[i] = b[i + 1] - b[i];
    flat += std::abs(ga[i]);
  }
  if (m < 8 || flat < 0.001 * static_cast<double>(m)) {
    return std::nullopt;
  }
  std::vector<double> costs;
  costs.reserve(static_cast<std::size_t>(2 * radius + 1));
  for (std::int64_t s = -radius; s <= radius; ++s) {
    double sum = 0;
    std::int64_t count = 0;
    // Leaving `radius` samples out at both ends scores each candidate shift on the same samples.
    // With 255 differences and a radius of 20 that is positions 20 to 234.
    for (std::int64_t l = radius; l < m - radius; ++l) {
      const std::int64_t k = l + s;
      if (k < 0 || k >= m) {
        continue;
      }
      sum += std::abs(ga[l] - gb[k]);
      ++count;
    }
    costs.push_back(count > 0 ? sum / static_cast<double>(count)
                              : std::numeric_limits<double>::infinity());
  }
  std::size_t best = 0;
  for (std::size_t i = 1; i < costs.size(); ++i) {
    // On a tie the earlier, more negative shift stays.
    if (costs[i] < costs[best]) {
      best = i;
    }
  }
  double shift = static_cast<double>(best) - static_cast<double>(radius);
  // Fits a parabola through the lowest cost and its neighbours to get a fraction of a pixel: costs
  // 4, 1, 2 give d = 4 and add 0.25. At either end of the search a neighbour is missing, so the
  // whole number stands.
  if (best > 0 && best + 1 < costs.size()) {
    const double before = costs[best - 1];
    const double at = costs[best];
    const double after = costs[best + 1];
    const double d = before - 2 * at + after;
    if (d > 0.000000001) {
      shift += std::clamp(0.5 * (before - after) / d, -0.5, 0.5);
    }
  }
  return shift;
}

// Without `previous` the first frame has no partner, so 10 frames give 9 shifts; with it they give
// 10. An incomplete frame at the end is ignored.
std::vector<FrameShift> estimate_motion(std::string_view frames, std::uint32_t width,
                                        std::uint32_t height,
                                        std::optional<std::string_view> previous) {
  std::vector<FrameShift> shifts;
  const std::size_t length = static_cast<std::size_t>(width) * height;
  if (length == 0) {
    return shifts;
  }
  const std::size_t count = frames.size() / length;
  const auto* bytes = reinterpret_cast<const unsigned char*>(frames.data());
  const unsigned char* before = nullptr;
  // Read from its first byte, so it must begin with the frame that comes right before `frames`; a
  // shorter one is ignored.
  if (previous && previous->size() >= length) {
    before = reinterpret_cast<const unsigned char*>(previous->data());
  }
  shifts.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* current = bytes + i * length;
    if (before != nullptr) {
      shifts.push_back(pair_shift(before, current, width, height));
    }
    before = current;
  }
  return shifts;
}

// `sigma` counts samples, not seconds. A series of fewer than two values, or a sigma that is not
// positive, comes back unchanged.
std::vector<double> gaussian_smooth(const std::vector<double>& series, double sigma) {
  const auto n = static_cast<std::int64_t>(series.size());
  if (n < 2 || !(sigma > 0)) {
    return series;
  }
  const auto r = static_cast<std::int64_t>(std::ceil(3 * sigma));
  std::vector<double> weights;
  weights.reserve(static_cast<std::size_t>(2 * r + 1));
  double total = 0;
  for (std::int64_t k = -r; k <= r; ++k) {
    const double weight = std::exp(-static_cast<double>(k * k) / (2 * sigma * sigma));
    weights.push_back(weight);
    total += weight;
  }
  // Beyond the ends the series is mirrored through its end point, which continues its slope: for
  // 0, 1, 2 the value at -1 is -1 and at 3 is 3. Repeating the end value would bend a steady pan
  // there and make it look like shake. Indexes are clamped for series shorter than the window.
  const auto at = [&](std::int64_t j) {
    if (j < 0) {
      return 2 * series[0] - series[static_cast<std::size_t>(std::min(-j, n - 1))];
    }
    if (j >= n) {
      return 2 * series[static_cast<std::size_t>(n - 1)] -
             series[static_cast<std::size_t>(std::max<std::int64_t>(2 * n - 2 - j, 0))];
    }
    return series[static_cast<std::size_t>(j)];
  };
  std::vector<double> out(series.size());
  for (std::int64_t i = 0; i < n; ++i) {
    double sum = 0;
    for (std::int64_t k = -r; k <= r; ++k) {
      sum += weights[static_cast<std::size_t>(k + r)] * at(i + k);
    }
    // Dividing by the sum of the weights keeps a constant series at its value.
    out[static_cast<std::size_t>(i)] = sum / total;
  }
  return out;
}

// Starts at 0 and so has one point more than there are shifts, one for each frame. Dividing by the
// size makes the path valid at any resolution: 2.56 pixels of 256 are 0.01.
CameraPath camera_path(const std::vector<FrameShift>& shifts, std::uint32_t width,
                       std::uint32_t height) {
  CameraPath path;
  path.x.reserve(shifts.size() + 1);
  path.y.reserve(shifts.size() + 1);
  path.x.push_back(0);
  path.y.push_back(0);
  for (const auto& shift : shifts) {
    path.x.push_back(path.x.back() + shift.dx / width);
    path.y.push_back(path.y.back() + shift.dy / height);
  }
  return path;
}

double shake_score(const CameraPath& path, double fps) {
  if (path.x.empty()) {
    return 0;
  }
  // The window is 0.3 seconds wide in sigma, 9 frames at 30 fps, so slower movement is taken as
  // intended.
  const auto sx = gaussian_smooth(path.x, 0.3 * fps);
  const auto sy = gaussian_smooth(path.y, 0.3 * fps);
  double sum = 0;
  for (std::size_t i = 0; i < path.x.size(); ++i) {
    sum += (path.x[i] - sx[i]) * (path.x[i] - sx[i]) + (path.y[i] - sy[i]) * (path.y[i] - sy[i]);
  }
  return 100 * std::sqrt(sum / static_cast<double>(path.x.size()));
}

StabData full_stab_record(const std::vector<FrameShift>& shifts, std::uint32_t width,
                          std::uint32_t height, double fps, bool forced) {
  const CameraPath path = camera_path(shifts, width, height);
  const double shake = round_to(shake_score(path, fps), 3);
  // The correction smooths over a sigma of one second, more than the score does, so it also evens
  // out slower drift.
  const auto sx = gaussian_smooth(path.x, fps);
  const auto sy = gaussian_smooth(path.y, fps);
  std::vector<double> cx(path.x.size());
  std::vector<double> cy(path.y.size());
  std::vector<double> pooled;
  pooled.reserve(2 * cx.size());
  for (std::size_t i = 0; i < cx.size(); ++i) {
    cx[i] = path.x[i] - sx[i];
    cy[i] = path.y[i] - sy[i];
    pooled.push_back(std::abs(cx[i]));
    pooled.push_back(std::abs(cy[i]));
  }
  // Takes the deviation that about 95 percent of the values stay within, so a few rare jolts do
  // not enlarge the zoom for the whole clip. Doubled because the picture can move to either side;
  // the cap of 0.2 keeps `1 - g` at 0.6 or more.
  double g = 0;
  if (!pooled.empty()) {
    std::ranges::sort(pooled);
    const auto index =
        static_cast<std::size_t>(std::llround(static_cast<double>(pooled.size() - 1) * 0.95));
    g = 2 * std::min(pooled[index], 0.2);
  }
  // The zoom makes the room that the shifts use up. A deviation of 0.02 gives g = 0.04, a zoom of
  // about 1.042 and a limit of 0.02 on each side.
  const double zoom = std::clamp(1 / (1 - g), 1.02, 1.1);
  const double limit = (1 - 1 / zoom) / 2;
  StabData stab;
  stab.version = 1;
  stab.shake = shake;
  stab.apply = forced || shake >= kApplyShakeScore;
  stab.full = true;
  stab.zoom = round_to(zoom, 3);
  stab.fps = fps;
  stab.dx.reserve(cx.size());
  stab.dy.reserve(cy.size());
  for (std::size_t i = 0; i < cx.size(); ++i) {
    // A larger shift than `limit` would uncover the edge of the picture, so bigger jolts are
    // corrected only in part.
    stab.dx.push_back(static_cast<float>(round_to(std::clamp(cx[i], -limit, limit), 5)));
    stab.dy.push_back(static_cast<float>(round_to(std::clamp(cy[i], -limit, limit), 5)));
  }
  return stab;
}

// Holds just the score: with no shifts computed, `apply` stays false however high the shake is.
StabData quick_stab_record(double shake, double fps) {
  StabData stab;
  stab.version = 1;
  stab.shake = round_to(shake, 3);
  stab.apply = false;
  stab.full = false;
  stab.zoom = 1;
  stab.fps = fps;
  return stab;
}

std::string stab_json_text(const StabData& stab) {
  // JSON has no NaN or infinity, so those become null. The generic parameter keeps a float a
  // float, which prints in its short form instead of with the extra digits of a double.
  const auto number = [](auto value) -> std::string {
    return std::isfinite(value) ? fmt::format("{}", value) : std::string("null");
  };
  const auto list = [&](const std::vector<float>& values) {
    std::string text = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) {
        text += ',';
      }
      text += number(values[i]);
    }
    return text + "]";
  };
  return fmt::format(
      "{{\"version\":{},\"shake\":{},\"apply\":{},\"full\":{},\"zoom\":{},\"fps\":{},\"dx\":{},"
      "\"dy\":{}}}",
      stab.version, number(stab.shake), stab.apply, stab.full, number(stab.zoom), number(stab.fps),
      list(stab.dx), list(stab.dy));
}

}  // namespace zorvik::render
