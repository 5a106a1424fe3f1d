// The preview pictures of a source: a poster that fits 640×640 and a filmstrip of frames 160
// pixels high (six spread over a video, one for an image), each cut by its own ffmpeg run into a
// temporary file and renamed into the source folder. The runs of one source go side by side;
// the pictures are put in place in order. Also the single-frame grab that the project
// card thumbnail uses.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/media_info.hpp"
#include "media/ordered_steps.hpp"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::media {

inline constexpr std::string_view kPosterFilter =
    "scale=640:640:force_original_aspect_ratio=decrease";
inline constexpr std::string_view kFilmstripFilter = "scale=-2:160";

// "scale=W:H,setsar=1" for a picture with non-square pixels, so previews show it at its display
// size; nothing for square pixels.
std::optional<std::string> sar_fix_filter(const MediaInfo& info);

// The SAR fix, a comma and `base`; or `base` alone.
std::string thumb_filter(const MediaInfo& info, std::string_view base);

// Six seek times at the centres of six equal parts (rounded to milliseconds), or the single
// time 0 when the duration is 0 or less.
std::vector<double> filmstrip_times(double duration);

// A seek time as ffmpeg gets it: three decimals, "0.000" for anything not finite and above 0,
// at most `kLatestSeekSeconds`.
inline constexpr double kLatestSeekSeconds = 86400;
std::string seek_text(double seconds);

// A limit on a whole grab: past `deadline` the running ffmpeg is stopped and `error` returned.
struct GrabDeadline {
  std::chrono::steady_clock::time_point deadline;
  core::AppError error;
};

// One JPEG frame of `input` at `seek` seconds (then at 0 when that fails or yields nothing)
// through `filter` into `output`. Failures: `ffmpeg_missing`, `cancelled`, the last run's
// `ffmpeg_failed`, "no frame decoded", `io` "บันทึกภาพตัวอย่าง", or the deadline's error.
core::Status extract_frame_jpeg(const InputFile& input, std::string_view filter,
                                const std::filesystem::path& output, double seek,
                                const core::CancelFlag& cancel,
                                const std::optional<GrabDeadline>& deadline = std::nullopt);

// The same for a user's file whose container the probe named (`format_name`, none when the probe
// could not say): the grab seeks as that container needs (source_seek), so an MPEG-TS starts on
// the frame at `seek` and not at the keyframe after it.
core::Status extract_frame_jpeg(const InputFile& input, std::string_view filter,
                                const std::filesystem::path& output, double seek,
                                const std::optional<std::string>& format_name,
                                const core::CancelFlag& cancel,
                                const std::optional<GrabDeadline>& deadline = std::nullopt);

// File names within the source folder.
struct PreviewNames {
  std::string poster;
  std::vector<std::string> filmstrip;
};

// The preview pictures of a source as steps for `run_steps_in_order`, with the names they are
// kept under once every step is kept.
struct PreviewPlan {
  PreviewNames names;
  std::vector<OrderedStep> steps;
};

// What a source's preview pictures are made from and where they go: the picture read (the file,
// or a photo's still), its probe, the source folder, and the suffix their names take.
struct PreviewSource {
  const std::filesystem::path& input;
  const MediaInfo& info;
  const std::filesystem::path& source_folder;
  std::string_view suffix;
};

// Poster at min(duration × 0.1, 3) s, then the filmstrip at `filmstrip_times`, named "poster" +
// suffix + ".jpg" and "filmstrip" + suffix + "_<i>.jpg", each grabbed by `extract_frame_jpeg`'s
// runs into its own temporary file. `after_frame(i)` runs once filmstrip frame i is in place.
PreviewPlan plan_video_thumbs(const PreviewSource& source,
                              std::function<void(std::size_t frame)> after_frame = nullptr);

// Poster and one filmstrip frame from the image's only frame; no seek, no retry.
PreviewPlan plan_image_thumbs(const PreviewSource& source);

// The video plan run with at most `max_children` grabs at once (0: one per processor; by
// default one at a time, so no grab starts after one that failed). The first failure in order
// ends the sequence.
core::Result<PreviewNames> make_video_thumbs(
    const PreviewSource& source, const core::CancelFlag& cancel,
    const std::function<void(std::size_t frame)>& after_frame = nullptr,
    std::size_t max_children = 1);

// The image plan, run the same way.
core::Result<PreviewNames> make_image_thumbs(const PreviewSource& source,
                                             const core::CancelFlag& cancel,
                                             std::size_t max_children = 1);

}  // namespace zorvik::media
