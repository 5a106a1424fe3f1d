// The chain that fits a picture into an output frame of its own size and rate: tone mapping of
// HDR sources, one of the three fit modes, the frame rate, square pixels and the normalisation to
// 8-bit 4:2:0 BT.709 TV range. The render's segments, the camera moves and the keyframed zoom
// build on it, as do stock footage and matting.
#pragma once

#include "media/framing.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::media {

// HDR (PQ, HLG) to SDR BT.709 TV range, through linear light and the Hable curve.
inline constexpr std::string_view kToneMapChain =
    "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
    "zscale=t=bt709:m=bt709:r=tv,format=yuv420p";

// The last step of every picture chain: TV range, yuv420p, BT.709 tagged.
inline constexpr std::string_view kOutputConversion =
    "scale=out_range=tv,format=yuv420p,setparams=range=tv:colorspace=bt709:color_primaries=bt709:"
    "color_trc=bt709";

// `input_label`, the tone mapping when `hdr`, the fit of the picture into width×height by
// `fit`, then `extra` (filters already joined with commas), "fps=<fps>:start_time=0", "setsar=1"
// and the output conversion, ending in "[<output_label>]". Blur-pad blurs an eighth-size copy
// with a radius held under what the smallest plane allows.
std::string fit_video_chain(std::string_view input_label, std::string_view output_label,
                            std::uint32_t width, std::uint32_t height, double fps, FitMode fit,
                            bool hdr, const std::optional<std::string>& extra);

}  // namespace zorvik::media
