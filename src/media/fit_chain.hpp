// The chain that fits a picture into an output frame of its own size and rate: tone mapping of
// HDR sources, one of the three fit modes, the frame rate, square pixels and the normalisation to
// 8-bit 4:2:0 BT.709 TV range. The render's segments, the camera moves and the keyframed zoom
// build on it, as do stock footage and matting.
#pragma once

#include "media/colour_space.hpp"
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

// The first filters of a source read from a seek ("-noaccurate_seek -ss <start>"), which hands
// over every frame from the keyframe before the start, the start itself at time 0. Each output
// frame shows the source frame on screen at its own time (the last one whose time is not after
// it), so the frame showing at the start comes first and no frame shows twice at the same rate;
// the start counts half a millisecond later, as the page writes frame times to the millisecond.
// From time 0 on the output grid, so the rate filters after it leave it unchanged. Ends with ",".
std::string seek_frame_grid(double fps);

// The same from `offset` seconds into the decoded stream (a seek made a lead early,
// `media::source_seek`), its times moved back by the offset first. With `holds_end` (a range that
// reaches the file's end) the clone of the last frame is moved one output frame after it when it
// came less than 2 ms after: the clone steps by the stream's own rate, a single tick for a
// variable-rate file, and the last frame would then be dropped.
std::string seek_frame_grid(double fps, double offset, bool holds_end);

// What a picture chain makes and what it starts from, as every chain over a source takes it: the
// output frame's size and rate, whether the source is HDR (tone-mapped first), the filters laid
// in before the rate (the colour chain, already joined with commas; empty: none) and the
// source's colour space. Without `source` the frames' own tags are taken, which suits pictures
// and the program's own clips; a probed video passes `video_colour` of its probe, since an
// untagged HD file is BT.709 where the scaler assumes 601.
struct PictureChain {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double fps = 0;
  bool hdr = false;
  std::string extra = {};
  std::optional<VideoColour> source = std::nullopt;
};

// `input_label`, the tone mapping when `hdr`, the fit of the picture into width×height by
// `fit`, then `extra`, "fps=<fps>:start_time=0", "setsar=1" and the conversion from the source's
// colour space (`bt709_video_filter`; BT.709 limited range once tone-mapped), ending in
// "[<output_label>]". Blur-pad blurs an eighth-size copy with a radius held under what the
// smallest plane allows.
std::string fit_video_chain(std::string_view input_label, std::string_view output_label,
                            const PictureChain& chain, FitMode fit);

// The conversion that ends a picture chain over a source in `source`: a tone-mapped HDR source
// is BT.709 limited range by then.
std::string source_conversion(bool hdr, const std::optional<VideoColour>& source);

}  // namespace zorvik::media
