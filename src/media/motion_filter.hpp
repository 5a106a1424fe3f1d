// The picture chain of one plain segment: tone mapping of HDR sources, the frame rate, a cover
// scale with a crop around the focus, the range's camera move (zoompan), the colour chain, and
// the normalisation to 8-bit BT.709 TV range. Also serves the stock photos' zoom clips.
#pragma once

#include "media/colour_space.hpp"
#include "media/framing.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::media {

struct MotionParams {
  std::optional<double> zoom = std::nullopt;  // the range's `motionZoom`
  std::optional<Focus> focus = std::nullopt;
  // The picture that enters the chain (the stabilisation crop when one runs first); 0: unknown.
  std::uint32_t source_width = 0;
  std::uint32_t source_height = 0;
  std::optional<MotionKind> kind = std::nullopt;
  // With a move, zoompan samples a picture twice the output size. When set, the factor is lowered
  // (never below 1) so that the picture's longer side stays within this many pixels.
  std::uint32_t max_work_side = 0;
};

// `in_label`, the filters joined by ",", then "[<out_label>]". `width` and `height` are even
// and at least 16; `frames` is the segment's output frame count; `still` marks a single image;
// `extra` is the colour chain, empty when none; `source` the source's colour space, as for
// `fit_video_chain`.
std::string motion_filter(std::string_view in_label, std::string_view out_label,
                          std::uint32_t width, std::uint32_t height, double fps,
                          const MotionParams& motion, std::uint32_t frames, bool still, bool hdr,
                          std::string_view extra,
                          const std::optional<VideoColour>& source = std::nullopt);

}  // namespace zorvik::media
