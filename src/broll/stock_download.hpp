// `broll_download`: the chosen hit's rendition that best fits the edit's frame size, fetched into
// the project's broll folder (a photo also made into an eight-second zoom clip unless kept
// still), probed, and recorded in the project's credits file. Files already there are reused.
// Two downloads of one target take turns under a keyed lock, so they never share a ".part".
#pragma once

#include "broll/credits.hpp"
#include "broll/stock_records.hpp"
#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "core/record.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zorvik::broll {

inline constexpr std::uint64_t kClipMaxBytes = 400'000'000;
inline constexpr std::uint64_t kPhotoMaxBytes = 40'000'000;
// The render's own limit on a side; ffmpeg's scale filter gets twice the size.
inline constexpr std::uint32_t kMaxOutputSide = 7680;

// The edit's frame size: {width, height} or [width, height]; 1080 by 1920 when none is given.
struct OutputSize {
  std::uint32_t width = 1080;
  std::uint32_t height = 1920;
  bool operator==(const OutputSize&) const = default;
  static const core::record::Table& fields();
};

struct BrollDownloadReply {
  std::string path;
  std::string rel_path;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double duration_sec = 0;
  std::optional<std::string> video_codec;
  std::uint64_t size = 0;
  bool cached = false;
  Credit credit;
  MediaKind kind = MediaKind::video;
  std::optional<std::string> image_path;      // photos only
  std::optional<std::string> image_rel_path;  // photos only
  static const core::record::Table& fields();
};

// The rendition of the hit's files to download, by the target (the output's shorter side, at
// least 1): the smallest short side that reaches it, else the largest; clips prefer a rendition
// of at most 31 fps. Nothing when no file is usable for the hit's kind.
std::optional<std::size_t> choose_rendition(const BrollResult& hit, std::uint32_t target);

struct BrollDownloadRequest {
  BrollResult result;
  OutputSize output;
  bool still = false;
};

// The body of the command, in the checked project, reporting to the job and stopping when it is
// cancelled.
core::Result<BrollDownloadReply> broll_download(const std::filesystem::path& project,
                                                const BrollDownloadRequest& request,
                                                const core::JobContext& job);

}  // namespace zorvik::broll
