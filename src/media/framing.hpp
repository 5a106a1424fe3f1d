// How a picture is framed in an output frame: the fit of a picture of another shape, the camera
// move of a plain segment, the point a move keeps in view and the keyframed zoom of a range. The
// render's edit decision list, stock footage, matting and the editor exports share these records
// and the words that spell their choices; each record's `fields()` is its table in core's record
// table (core/record.hpp), which reads and writes it and gives the page its type.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace zorvik::core::record {
struct Table;
struct Words;
}  // namespace zorvik::core::record

namespace zorvik::media {

// Choices. The declaration order is the order of their words, which readers rely on.
enum class FitMode { crop_center, blur_pad, fit };
enum class MotionKind { zoom_in, zoom_out, pan_left, pan_right, pan_up, pan_down };

// crop-center: scaled up and cropped around the centre to fill the frame; blur-pad: the whole
// picture over a blurred, enlarged copy of itself; fit: the whole picture, padded.
inline constexpr std::array<std::string_view, 3> kFitModeWords = {"crop-center", "blur-pad", "fit"};
inline constexpr std::array<std::string_view, 6> kMotionKindWords = {
    "zoom-in", "zoom-out", "pan-left", "pan-right", "pan-up", "pan-down"};

std::string_view word(FitMode value);
std::string_view word(MotionKind value);
core::record::Words record_words(FitMode);
core::record::Words record_words(MotionKind);

// A point of a picture, each coordinate a fraction of its side (0 left/top, 1 right/bottom).
struct Focus {
  double x = 0;
  double y = 0;
  bool operator==(const Focus&) const = default;
  static const core::record::Table& fields();
};

struct ZoomKey {
  double t = 0;             // seconds from the start of the range
  double z = 1;             // zoom factor; 1 is none
  bool linear = false;      // a straight ramp from the key before, else an eased S-curve
  std::optional<double> x;  // centre from this key on; none keeps the centre before
  std::optional<double> y;
  bool operator==(const ZoomKey&) const = default;
  static const core::record::Table& fields();
};

struct RangeZoom {
  std::vector<ZoomKey> keys;  // in time order
  std::optional<double> x;    // centre until a key gives its own (the render uses 0.5, 0.4)
  std::optional<double> y;
  bool operator==(const RangeZoom&) const = default;
  static const core::record::Table& fields();
};

}  // namespace zorvik::media
