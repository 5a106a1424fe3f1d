// The stock download's small rules: which renditions are usable, the file names in the
// project's broll folder, and the eight-second zoom clip made from a photo (its name, its size
// and its ffmpeg arguments).
#pragma once

#include "broll/stock_records.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::broll {

inline constexpr std::uint32_t kMotionFrames = 240;
inline constexpr double kMotionFps = 30;
inline constexpr std::chrono::seconds kMotionDeadline{180};

// "image/png" or "image/jpeg", exactly.
bool is_photo_type(std::string_view file_type);
// "video/mp4" or "video/webm", exactly, with both sides above 0.
bool is_usable_video_file(const VideoFile& file);

// "<provider>-<id in ASCII lower case>": the stem of every file of a hit.
std::string hit_stem(const BrollResult& hit);
// "broll/<stem>.webm" when every file of the hit (at least one) is "video/webm", else ".mp4".
std::string clip_rel_name(const BrollResult& hit);
// "broll/<stem>.png" when the first listed file is "image/png", else ".jpg".
std::string photo_rel_name(const BrollResult& hit);
// "broll/<stem>-motion-<W>x<H>.mp4" with the size as requested.
std::string motion_clip_name(const BrollResult& hit, std::uint32_t width, std::uint32_t height);

// A side of the encoded clip: at least 16, lowered to an even number.
std::uint32_t motion_side(std::uint32_t requested);

// The longest side of the picture the zoom samples: twice the clip's side up to a 1920-pixel
// side, then no more (never less than the clip itself). The crop then moves in steps no coarser,
// against the whole picture, than in the default 1080×1920 clip.
inline constexpr std::uint32_t kMotionWorkSide = 3840;

// The encoder's threads for a clip of this size. libx264 keeps several frames in flight for each
// thread (by default one and a half per processor): at 3840×2160 that came to 2.3 GB. Four
// threads of a 1080×1920 clip's frames is the bound, at least one thread.
std::uint32_t motion_encode_threads(std::uint32_t width, std::uint32_t height);

// The ffmpeg arguments, `ffmpeg_base_args` first, that render the photo as a 240-frame clip at
// 30 frames per second of the evened size, slowly zooming into its centre.
std::vector<std::string> motion_clip_args(const std::filesystem::path& photo,
                                          const std::filesystem::path& output, std::uint32_t width,
                                          std::uint32_t height);

}  // namespace zorvik::broll
