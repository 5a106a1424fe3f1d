// The one door for colour between RGB pictures and the YUV video the program writes and reads:
// every chain that turns RGB(A) into YUV ends with `bt709_yuv_filter` and its output carries
// `bt709_tag_args` (or, for encoders that take the tags from the frames, `bt709_frame_tags`);
// a stored alpha plane is read back through `alpha_plane_filter`; a frame written as a JPEG
// ends with `jpeg_frame_filter` (media/ffmpeg_text.hpp). Converting with one matrix and tagging
// with another shifts every colour (a red of 255,0,0 decodes as 255,23,0), and a plane read as
// limited range when it holds full-range values stretches it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zorvik::media {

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
