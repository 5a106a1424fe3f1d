// The keyframed zoom of one range: the picture is fitted to the frame, then a perspective
// transform maps the zoomed rectangle around the centre onto the whole frame, evaluated per
// frame when the zoom or its centre changes. Also the expression helpers the editor exports
// share: the per-key centres and the centre and corner expressions.
#pragma once

#include "media/colour_space.hpp"
#include "media/fit_chain.hpp"
#include "media/framing.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::media {

// A number inside an ffmpeg expression: rounded to 5 decimals (halves away from zero), no
// trailing zeros or point, "0" for zero (and for NaN and infinities).
std::string fmt_num5(double value);

// One (x, y) centre per key: a key's own coordinate from that key on, else the one before,
// starting from the zoom's `x` (0.5 when none) and `y` (0.4 when none).
std::vector<std::pair<double, double>> zoom_key_centres(const RangeZoom& zoom);

enum class Axis { x, y };

// The centre on `axis` as a step function of the range time kept in expression register 2:
// each key's centre (clamped to 0..1) from that key's time on; "0.5" without keys.
std::string zoom_centre_expr(const RangeZoom& zoom, Axis axis);

// "<prelude>;st(0,<zoom>);<centre>*<size>*(1-1/ld(0))", with "+<size>/ld(0)" when `far_corner`;
// a centre with its own prelude ("st(3,...);ld(3)") keeps it in front of its value.
std::string zoom_offset_expr(std::string_view prelude, std::string_view zoom_expr,
                             std::string_view centre_expr, std::string_view size_name,
                             bool far_corner);

// The segment's picture graph, ending in "[v]": the fit chain alone when the zoom never leaves
// 1, else the fit chain into "[vz]" followed by the perspective zoom.
std::string range_zoom_chain(std::string_view in_label, const PictureChain& chain, FitMode fit,
                             const std::optional<RangeZoom>& zoom);

}  // namespace zorvik::media
