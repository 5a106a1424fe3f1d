// The filter chains that bring every segment into the joined timeline's one shape: the output
// size and frame rate, square pixels, 8-bit 4:2:0 BT.709 TV range, and 48 kHz stereo sound of an
// exact sample count. Also the escaping of a path written into a filter option and the tests of
// whether a colour look is in force.
#pragma once

#include "render/edl.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::render {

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
// and the output conversion, ending in "[<output_label>]".
std::string fit_video_chain(std::string_view input_label, std::string_view output_label,
                            std::uint32_t width, std::uint32_t height, double fps, FitMode fit,
                            bool hdr, const std::optional<std::string>& extra);

// `input_label` followed by the chain that makes exactly `samples` samples of 48 kHz stereo
// float sound (silence added, the rest cut), faded in and out over `fade_ms` (at most half the
// segment each), ending in "[a]".
std::string segment_audio_chain(std::string_view input_label, std::uint64_t samples,
                                double fade_ms);

// A path as the value of a filter option ("lut3d=file=", "sendcmd=f="): escaped once for the
// option parser and once for the graph parser, so every character arrives as it is (a backslash
// is an ordinary file-name character here).
std::string escape_filter_path(std::string_view path);

// A look or a look file is given and its strength, when given, is above 0.
bool look_applies(const ColorAdjust& color);
// The same for the built-in "vhs" look without a look file.
bool vhs_look_applies(const ColorAdjust& color);

}  // namespace zorvik::render
