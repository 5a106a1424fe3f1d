// The output half of a segment pass (an H.264 picture file, lossy or lossless, and a PCM sound
// file written by one ffmpeg run), the progress share of the speaker-matting step, and the reading
// of one number from the JSON that the loudness measurement prints.
#pragma once

#include "core/job_context.hpp"
#include "core/jobs.hpp"
#include "media/matte_progress.hpp"
#include "render/edl_names.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::render {

// How a cut writes its picture: `encoded` is the render's lossy H.264 by quality, for a body
// whose picture goes out as it is; `lossless` is H.264 without loss at the encoder's fastest
// setting, for a body that the composition encodes again, so the picture is encoded with loss
// once per render; `in_composition` leaves the picture to the composition, which draws every
// segment from its source in its own graph (`body_picture_graph`), so the cut writes the sound
// alone.
enum class CutPicture { encoded = 1, lossless, in_composition };

// Appends the outputs: "[vp]" as exactly `frames` frames of H.264 to `video_path`, and "[a]" as
// 48 kHz stereo 16-bit PCM to `sound_path`; both without metadata or data streams, each path as
// "file:" and the absolute path. An `encoded` picture is High profile with preset and CRF by
// quality (draft ultrafast/28, preview medium/22, final fast/18) and its index at the front; a
// `lossless` one is "ultrafast" at QP 0 whatever the quality. `threads` above 0 sets the picture
// encoder's threads. With `in_composition` only the sound is written (`video_path` unused).
void segment_output_args(std::vector<std::string>& args, std::uint64_t frames,
                         RenderQuality quality, const std::filesystem::path& video_path,
                         const std::filesystem::path& sound_path, std::uint32_t threads = 0,
                         CutPicture picture = CutPicture::encoded);

// The matting step's progress as the job's: phase "matte", the fraction (clamped to 0..1) within
// `share`, and `message`, whatever the step itself names.
media::MatteProgressSink matte_progress(core::JobProgress progress, core::ProgressShare share,
                                        std::optional<std::string> message);

// The text of `key` when `value` is an object whose `key` holds a string that, trimmed, is a
// finite decimal number; the trimmed text as it is. None otherwise.
std::optional<std::string> json_number_text(const nlohmann::json& value, std::string_view key);

}  // namespace zorvik::render
