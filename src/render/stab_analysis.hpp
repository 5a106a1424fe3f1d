// How much the camera shakes, measured on small grey frames: the global shift between
// consecutive frames from one-dimensional brightness profiles, integrated into a camera path,
// smoothed with a Gaussian, and the difference between the two kept as a per-frame correction
// (`stab.json`, read back by the render through stab_data.hpp). All pure.
#pragma once

#include "render/stab_data.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::render {

// The analysis frame size: the long side 256, both sides even and at least 8.
struct AnalysisSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  bool operator==(const AnalysisSize&) const = default;
};
AnalysisSize stab_analysis_size(std::uint32_t width, std::uint32_t height);

// The probed rate when finite and above 1, at most 30; else 30.
double stab_analysis_rate(double probed_fps);

// How far the content moved from profile `a` to profile `b` (positive: right or down), to a
// fraction of a pixel, searched within ±`radius`; none for a short or flat profile.
std::optional<double> profile_shift(std::span<const double> a, std::span<const double> b,
                                    std::int64_t radius);

// One frame pair's global shift in analysis pixels.
struct FrameShift {
  double dx = 0;
  double dy = 0;
  bool operator==(const FrameShift&) const = default;
};

// The shift of each consecutive pair of the whole `width`×`height` grey frames in `frames` (a
// trailing part frame ignored), the first frame paired with `previous` when given. A pair whose
// pictures differ a lot (a cut) gives no shift.
std::vector<FrameShift> estimate_motion(std::string_view frames, std::uint32_t width,
                                        std::uint32_t height,
                                        std::optional<std::string_view> previous);

// A weighted mean over ±ceil(3·sigma), the series reflected through its end points beyond them,
// so a straight trend passes the ends unbent. Fewer than 2 values, or sigma not above 0: as is.
std::vector<double> gaussian_smooth(const std::vector<double>& series, double sigma);

// The camera path in fractions of the frame, from 0, one point more than there are shifts.
struct CameraPath {
  std::vector<double> x;
  std::vector<double> y;
};
CameraPath camera_path(const std::vector<FrameShift>& shifts, std::uint32_t width,
                       std::uint32_t height);

// 100 × the root mean square distance of the path from its smoothing over three tenths of a
// second; 0 for an empty path.
double shake_score(const CameraPath& path, double fps);

// The record of a full analysis: the correction from the path smoothed over one second, the zoom
// that hides the uncovered borders (1.02..1.1) and the corrections clamped to what it hides.
// `apply` when `forced` or the rounded shake is at least 0.25.
StabData full_stab_record(const std::vector<FrameShift>& shifts, std::uint32_t width,
                          std::uint32_t height, double fps, bool forced);

// The record of a steady clip in "auto" mode: no correction, zoom 1.
StabData quick_stab_record(double shake, double fps);

// `stab.json`'s text: the keys in their order, numbers in the shortest form that reads back as
// the same value, a value that is not finite as null.
std::string stab_json_text(const StabData& stab);

// Half away from zero to `decimals` places.
double round_to(double value, int decimals);

}  // namespace zorvik::render
