// Probing a file into `MediaInfo` with ffprobe. Nothing is cached: every call runs ffprobe
// again, and callers that need the result later keep it themselves.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/media_info.hpp"

#include <chrono>
#include <filesystem>
#include <string>

namespace zorvik::media {

inline constexpr std::size_t kProbeOutputLimitBytes = 8'388'608;

// Blocks while ffprobe runs. Failures: `not_found` (not an existing regular file; ffprobe is
// not started), `ffmpeg_missing`, `probe_failed` (ffprobe failed, or its output was cut at 8 MiB,
// not JSON or without an audio or video stream) and `cancelled`.
core::Result<MediaInfo> probe_media(const std::filesystem::path& path,
                                    const core::CancelFlag& cancel);

// The same for a file checked and opened once (`InputFile::opened`), read through its descriptor;
// failures name `shown` (its real path).
core::Result<MediaInfo> probe_media(const InputFile& file, const std::filesystem::path& shown,
                                    const core::CancelFlag& cancel);

// The same within a time limit: once `deadline` passes, ffprobe is stopped and the answer is
// `timeout` with `message`.
core::Result<MediaInfo> probe_media(const std::filesystem::path& path,
                                    const core::CancelFlag& cancel,
                                    std::chrono::steady_clock::time_point deadline,
                                    std::string message);

}  // namespace zorvik::media
