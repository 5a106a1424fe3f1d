// The picture chain of one plain segment: tone mapping of HDR sources, the frame rate, a cover
// scale with a crop around the focus, the range's camera move (zoompan), the colour chain, and
// the normalisation to 8-bit BT.709 TV range. Also serves the stock photos' zoom clips.
#pragma once

#include "media/colour_space.hpp"
#include "media/fit_chain.hpp"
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
  std::uint32_t frames = 0;  // the segment's output frame count
  bool still = false;        // a single image, which zoompan stretches over the frames
};

// `in_label`, the filters joined by ",", then "[<out_label>]". The chain's `width` and `height`
// are even and at least 16; its `extra` is the colour chain.
std::string motion_filter(std::string_view in_label, std::string_view out_label,
                          const PictureChain& chain, const MotionParams& motion);

}  // namespace zorvik::media
