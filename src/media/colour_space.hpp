// The one door for colour between RGB pictures and the YUV video the program writes and reads:
// every chain that turns RGB(A) into YUV ends with `bt709_yuv_filter` and its output carries
// `bt709_tag_args` (or, for encoders that take the tags from the frames, `bt709_frame_tags`);
// a stored alpha plane is read back through `alpha_plane_filter`; a frame written as a JPEG
// ends with `jpeg_frame_filter` (media/ffmpeg_text.hpp). Converting with one matrix and tagging
// with another shifts every colour (a red of 255,0,0 decodes as 255,23,0), and a plane read as
// limited range when it holds full-range values stretches it. A video source is read in the space
// its own tags name (`video_colour`) and converted from it (`bt709_video_filter`): a BT.601 clip
// whose values were kept and only re-tagged BT.709 plays with its colours shifted.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::media {

struct MediaInfo;

// The colour space a video's pixels are in, as ffmpeg's scaler names it.
struct VideoColour {
  std::string matrix = "bt709";  // "bt709", "bt601" or "bt2020"
  std::string range = "tv";      // "tv" (limited) or "pc" (full)
};

// The space from ffprobe's `color_space` and `color_range` texts and the coded frame height; a
// video without tags is read as players read it (BT.709 from 720 lines up, BT.601 below,
// limited range).
VideoColour colour_from_tags(std::string_view color_space, std::string_view color_range,
                             unsigned height);

// The same from a probed file's tags.
VideoColour video_colour(const MediaInfo& info);

// The last step of a picture chain: its frames converted from `source` (without it, from the
// space the frames' own tags name, as for pictures) into yuv420p BT.709 limited range and tagged
// so on the frames. A source already in that space keeps its values.
std::string bt709_video_filter(const std::optional<VideoColour>& source);

// The scaler's conversion of RGB(A) frames (or YUV frames, from the matrix their tags name) into
// `matrix` ("bt709", "bt601", "bt2020") and `range` ("tv", "pc"), followed by "format=`pix_fmt`"
// ("yuv420p" when empty). The accurate rounding keeps a saturated primary within a level of its
// value instead of four below it.
std::string yuv_filter(std::string_view matrix, std::string_view range, std::string_view pix_fmt);

// `yuv_filter` into BT.709 limited range, as HD video is read.
std::string bt709_yuv_filter(std::string_view pix_fmt = "yuv420p");

// The output options that tag a BT.709 limited-range stream as such, for every video stream of
// the output or, with `stream` (":v:0"), for that one only.
std::vector<std::string> bt709_tag_args(std::string_view stream = {});

// The same tags set on the frames themselves ("setparams=..."), for encoders such as ProRes
// that take their tags from the frames rather than from the output options.
std::string bt709_frame_tags();

// A stored alpha plane (a grey stream whose values are the alpha itself, 0 to 255) read back as
// full-range grey, whatever range its decoder assumes: the luma plane is taken as it is, so
// `alphamerge` gets the stored alpha unchanged rather than stretched from limited range.
std::string alpha_plane_filter();

// The output options that tag a stored alpha plane as full range.
std::vector<std::string> alpha_plane_tag_args(std::string_view stream);

}  // namespace zorvik::media
