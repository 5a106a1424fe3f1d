// Four samples a second of a source's picture, each with how much it changed since the last
// (motion) and how blurred it is, which the front end uses to pick the part of a clip to show.
// The playback proxy is decoded when there is one, since it is far cheaper. Stored beside the
// source as "visual_scan.json" and computed again only when that record is missing or stale.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/record.hpp"
#include "media/media_info.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::media {

inline constexpr std::string_view kVisualScanFile = "visual_scan.json";

struct VisualSample {
  double t = 0;
  double motion = 0;
  std::optional<double> blur;

  bool operator==(const VisualSample&) const = default;
  // {t, motion, blur?}: `blur` left out when none.
  static const core::record::Table& fields();
};

struct VisualScan {
  std::uint32_t version = 1;
  std::string hash;
  double duration_sec = 0;
  std::string input;  // "proxy" or "source"
  std::vector<VisualSample> samples;

  bool operator==(const VisualScan&) const = default;
  // {version, hash, durationSec, input, samples}, all five read back as required.
  static const core::record::Table& fields();
};

// The stored record, or none when the text is not one (`blur` may also be null).
std::optional<VisualScan> parse_visual_scan(std::string_view text);

// The samples of ffmpeg's "metadata=print" output: a "frame:" line with a numeric "pts_time:"
// opens one, "lavfi.signalstats.YDIF" and "lavfi.blur" lines fill the last one.
std::vector<VisualSample> parse_visual_metadata(std::string_view text);

// "fps=4,[sar fix,]scale=160:-2,signalstats[,blurdetect=...],metadata=print:file=-".
std::string visual_scan_filter(const std::optional<std::string>& sar_fix, bool blurdetect);

// min(1.5 × duration + 30, 300) seconds; 120 when the duration is not finite and above 0.
std::chrono::milliseconds visual_scan_limit(double duration);

// The command's body after the job is registered. `limit` replaces the duration's limit (tests).
core::Result<VisualScan> visual_scan_for(
    const std::filesystem::path& project, std::string_view hash, const core::CancelFlag& cancel,
    std::optional<std::chrono::milliseconds> limit = std::nullopt);

}  // namespace zorvik::media
