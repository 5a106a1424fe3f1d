// The cover picture of a project card: one frame of a video inside the project, scaled to fit
// 480×480, kept in `<project>/render/thumbs` under a name that changes whenever the video file
// changes, so later calls answer from the file without running ffmpeg.
#pragma once

#include "core/app_error.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::media {

inline constexpr std::chrono::seconds kProjectThumbLimit{20};

// The video's file name without its last extension, every character but ASCII letters, digits
// and "-" replaced by "_", at most 48 characters; "render" when that leaves nothing.
std::string project_thumb_stem(const std::filesystem::path& video);

// "thumb-<stem>-<size>-<mtime seconds>.jpg".
std::string project_thumb_name(std::string_view stem, std::uint64_t size_bytes,
                               std::uint64_t mtime_secs);

// The thumbnail's path as text, or nothing when `video` is absent, blank or not an existing
// regular file. `project` has passed `require_project_dir`. The video is opened once inside the
// project, and the frame is grabbed from that descriptor. Failures: `invalid_request` (the video
// is not inside the project), `io` "สร้างโฟลเดอร์ภาพปก", the grab's own failure, or
// `ffmpeg_failed` "timeout" when the grab takes longer than `limit`.
core::Result<std::optional<std::string>> make_project_thumb(
    const std::filesystem::path& project, const std::optional<std::string>& video,
    std::optional<double> at, std::chrono::milliseconds limit = kProjectThumbLimit);

}  // namespace zorvik::media
