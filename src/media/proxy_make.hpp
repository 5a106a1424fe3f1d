// Encoding one playback proxy with ffmpeg: hardware decoding first when this machine offers it,
// falling back to software; the picture scaled, turned upright and stripped of its rotation; the
// result checked by a probe before it takes the tier's name and its metadata is written. The
// caller holds a permit of the proxy queue for the whole call.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/jobs.hpp"
#include "media/capabilities.hpp"
#include "media/media_info.hpp"
#include "media/proxy_files.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::media {

// How one encoding attempt decodes: software, hardware with frames copied to memory by the
// decoder, or hardware with frames kept on the card until "hwdownload".
struct ProxyAttempt {
  std::optional<HwAccel> hwaccel;
  bool gpu_frames = false;
};

// The "-vf" chain: fps, [hwdownload,format], scale in stored orientation, [tone mapping], the
// turn, the display matrix dropped, square pixels, 4:2:0. A `picture`'s RGB is converted into
// BT.709 (its proxy is tagged so), a video's values are kept.
std::string proxy_filter_chain(const MediaInfo& info, ProxyTier tier, bool gpu_frames,
                               bool tone_map, bool picture = false);

// Every argument of one attempt after the runner's own, ending with `part`.
std::vector<std::string> proxy_encode_args(const std::filesystem::path& input,
                                           const MediaInfo& info, ProxyTier tier,
                                           const ProxyAttempt& attempt, bool tone_map,
                                           const std::filesystem::path& part);

// The two limits of one run.
struct ProxyLimits {
  std::chrono::milliseconds total{0};
  std::chrono::milliseconds no_progress{std::chrono::seconds(120)};
};

// min(120 + 4 × duration, 21600) seconds; 120 when the duration is not finite.
ProxyLimits proxy_limits(double duration);

// `timeout` texts naming the limit in whole minutes, rounded up (at least 1).
core::AppError proxy_total_timeout_error(std::chrono::milliseconds total);
core::AppError proxy_no_progress_error(std::chrono::milliseconds no_progress);

struct ProxyJob {
  std::filesystem::path source_folder;
  std::filesystem::path input;  // the still when the source has one, else the imported file
  std::string key;              // the source's freshness key
  MediaInfo info;
  ProxyTier tier = ProxyTier::full;
  bool background = true;
  const core::JobProgress* progress = nullptr;
  core::CancelFlag cancel;
  // The limits of each run; by default from the duration.
  std::optional<ProxyLimits> limits;
};

// Makes the tier's proxy in the source folder; the reply has `cached` false. Failures:
// `timeout`, `cancelled`, `ffmpeg_missing`, `ffmpeg_failed` (software decoding failed too),
// `proxy_rotated` (the result is not upright at the expected size), `io`.
core::Result<ProxyReply> make_proxy(const ProxyJob& job);

}  // namespace zorvik::media
