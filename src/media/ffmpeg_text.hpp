// The small texts every ffmpeg command line of the program is assembled from: frame rates,
// times, scale, fit and zoom filters, and paths. All of them are total: no input fails.
#pragma once

#include "media/framing.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorvik::media {

// 24000/1001, 30000/1001 or 60000/1001 for the NTSC rates (within 0.005); otherwise the rate
// with three decimals at most ("25", "12.5", "47.952"). "0" for NaN and infinities.
std::string format_fps(double rate);

// `graph` followed by "scale=W:H,setsar=1," when a size is given, so the caller can append its
// next filter directly; `graph` unchanged otherwise.
std::string filter_with_scale(std::string_view graph,
                              std::optional<std::pair<std::uint32_t, std::uint32_t>> size);

// Fill W×H and crop the overflow for crop-center; otherwise fit inside W×H with transparent
// centred padding, so that what lies beneath shows around the picture.
std::string scale_fit_filter(std::uint32_t width, std::uint32_t height, FitMode mode);

// ",scale=...,crop=W:H" enlarging by `zoom` around the centre, to append to a chain; empty for
// a zoom of at most 1.0005 (or NaN).
std::string zoom_crop_filter(std::uint32_t width, std::uint32_t height, double zoom);

// The filters that end every chain writing a frame as a JPEG picture: a JPEG's pixels are
// BT.601 in full range, and a video frame's values are converted from the matrix its tags name
// (BT.709 for HD) rather than copied, which would shift every colour. Appended after `chain`
// with a comma; `chain` may be empty.
std::string jpeg_frame_filter(std::string_view chain);

// Seconds with at most three decimals ("0", "1.5", "12.345"). "0" for NaN and infinities.
std::string fmt_secs_ms(double seconds);

// `path` when absolute, else `base` joined with it. A backslash is an ordinary file-name
// character here, never a separator.
std::filesystem::path ffmpeg_path_arg(const std::filesystem::path& path,
                                      const std::filesystem::path& base);

// How a file path goes on an ffmpeg or ffprobe command line: "file:" followed by the absolute
// path, so that no name is ever read as a protocol ("concat:...", "http:...") or as an option
// ("-x.mp4"). An input goes through media/ffmpeg_input.hpp, which uses it.
std::string ffmpeg_file_arg(const std::filesystem::path& path);

// A text as the value of a filter option inside a filter graph (a file name for "movie=" or
// "subtitles=", a drawtext text): escaped for the option parser and then for the graph parser,
// so backslashes, quotes, colons, commas, semicolons and brackets arrive unchanged.
std::string escape_filter_value(std::string_view value);

// One "file '...'" line of a concat-demuxer list for `path` (made absolute, "file:" in front),
// quoted so that every character of the name, a backslash included, is kept. Ends with "\n".
// The list must be read with "-safe", "0" since its paths are absolute.
std::string concat_list_line(const std::filesystem::path& path);

}  // namespace zorvik::media
