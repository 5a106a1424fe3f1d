// `media_preview_frame`: one frame of a media file at a time, stretched to square pixels and
// scaled to a width, answered as a JPEG data URL the page puts straight into an image. Nothing is
// written to disk; any number may run at once.
#pragma once

#include "core/app_error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::media {

// The width asked for (640 when none), held to 64..3840 and made even.
std::uint32_t preview_frame_width(std::optional<std::uint32_t> width);

// The ffmpeg arguments (after the program) of the grab: seek in the input, one frame, square
// pixels, `width` wide with an even height, a JPEG on standard output. `format_name` is the
// probe's container: where its seek does not land at or before `t`, the grab seeks a lead early
// and drops the frames before `t` (`source_seek`).
std::vector<std::string> preview_frame_args(const std::string& path, double t, std::uint32_t width,
                                            const std::optional<std::string>& format_name);

// "data:image/jpeg;base64,..." of the frame at `t` seconds (a time that is not finite, or below
// 0, reads the first frame). Failures: `not_found` (no such regular file), the runner's errors
// for the step "ดึงภาพ", `ffmpeg_failed` "no frame at this time" when ffmpeg gives nothing.
// Blocks.
core::Result<std::string> media_preview_frame(const std::string& path, double t,
                                              std::optional<std::uint32_t> width);

}  // namespace zorvik::media
