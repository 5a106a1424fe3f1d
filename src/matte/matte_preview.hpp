// `matte_preview` once its job is open: the speaker's matte made or reused by the matting job,
// then a small MP4 of the cut-out speaker over a b-roll (clip or still) composed with ffmpeg in
// the project's "matte/preview" folder and reused while its inputs are the same.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "media/framing.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::matte {

// What to preview. Read from an object or from a list of seven or eight values in field order.
struct PreviewRequest {
  std::string source_path;  // absolute, or relative to the project folder
  double start = 0;
  double end = 0;
  std::string broll_path;      // a clip or a still picture, resolved like `source_path`
  std::optional<double> zoom;  // clamped to 1..2; none means 1.15
  std::uint32_t width = 0;     // the edit's output picture, 16..7680 each
  std::uint32_t height = 0;
  std::optional<media::FitMode> fit;  // none means crop-center
  static const core::record::Table& fields();
};

struct MattePreviewResult {
  std::string path;  // the preview file
  std::string key;
  bool cached = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double duration = 0;  // seconds, three decimals
  std::string matte_key;
  bool matte_cached = false;
  std::string provider;
  double speed_fps = 0;
  static const core::record::Table& fields();
};

// The preview picture: the longer side at most 640, both sides even and at least 2.
std::pair<std::uint32_t, std::uint32_t> preview_size(std::uint32_t width, std::uint32_t height);

// The filter graph that lays the matte (input 1: colour and alpha streams) over the b-roll
// (input 0). `broll_size` scales a b-roll of non-square pixels to its displayed size first.
std::string preview_filter_graph(std::optional<std::pair<std::uint32_t, std::uint32_t>> broll_size,
                                 std::string_view length_text, std::string_view fps_text,
                                 std::uint32_t width, std::uint32_t height, media::FitMode fit,
                                 double zoom);

// Blocks (call it from a blocking-pool thread). `project` is the checked project folder.
core::Result<MattePreviewResult> matte_preview(const std::filesystem::path& project,
                                               const PreviewRequest& request,
                                               const core::JobContext& job);

}  // namespace zorvik::matte
