// `matte_run`: the speaker cut out of one range of a video, as a colour-and-alpha movie in the
// base folder's "matte" folder with its record beside it, reused while the inputs are the same.
// The checks and run settings (output size, frame rate, downsample ratio, device), the cache by
// key, the model made present, the matting task with its GPU-to-CPU and hardware-to-software
// fallbacks, and the files moved into place only when complete.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "media/capabilities.hpp"
#include "media/matte_progress.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorvik::core::record {
struct Table;
}

namespace zorvik::matte {

// The caller's tuning of one run; every field optional. Read from an object (null fields count
// as absent, unknown keys ignored) or from a list of up to four values in field order.
struct MatteOptions {
  std::optional<double> downsample_ratio;  // checked as a 32-bit float
  std::optional<std::uint32_t> max_side;
  std::optional<double> fps;
  std::optional<std::string> provider;
  static const core::record::Table& fields();
};

// One cut-out, as the job answers it and as its sidecar `{key}.json` keeps it.
struct MatteResult {
  std::string path;      // absolute path of `{key}.mov`
  std::string rel_path;  // "matte/{key}.mov"
  std::string key;
  bool cached = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double fps = 0;
  std::uint64_t frames = 0;
  double start = 0;
  double end = 0;               // the end used
  double downsample_ratio = 0;  // the 32-bit ratio used, as its shortest decimal
  std::string provider;         // "directml" or "cpu"
  std::string precision;        // "fp16", "fp32", or empty in an old sidecar
  std::optional<std::uint32_t> gpu_nodes;
  std::optional<std::uint32_t> cpu_nodes;
  std::optional<std::string> hwaccel;  // the hardware decoder used, null for software
  double infer_fps = 0;
  double speed_fps = 0;
  double elapsed_sec = 0;
  static const core::record::Table& fields();
};

// The progress callback of a job step: phase, fraction 0..1, message.
using StepProgress = media::MatteProgressSink;

// One cut-out as a caller asks for it: the video, the range in seconds and the tuning.
struct MatteRequest {
  std::filesystem::path source;
  double start = 0;
  double end = 0;
  MatteOptions options;
};

// Blocks for the whole run (call it from a blocking-pool thread). `base` is the folder that holds
// the "matte" folder (a project folder). See matte_job.cpp for the failures.
core::Result<MatteResult> matte_run(const std::filesystem::path& base, const MatteRequest& request,
                                    const StepProgress& progress, const core::CancelFlag& cancel);

// `matte_run` with the hardware decoder given (none: software decoding) instead of the one the
// machine's capabilities pick; the tests force one with it.
core::Result<MatteResult> matte_run_with_hwaccel(const std::filesystem::path& base,
                                                 const MatteRequest& request,
                                                 const StepProgress& progress,
                                                 const core::CancelFlag& cancel,
                                                 std::optional<media::HwAccel> hwaccel);

// Run settings, exposed for their tests.

// Absent, "", "auto" and "gpu" are the automatic choice (false); "cpu" forces the CPU (true);
// anything else is `invalid_request`.
core::Result<bool> parse_matte_provider(const std::optional<std::string>& provider);

// Both sides even and at least 2, the longer at most `max_side`.
std::pair<std::uint32_t, std::uint32_t> matte_output_size(std::uint32_t width, std::uint32_t height,
                                                          std::uint32_t max_side);

// The ratio for an output whose longer side is `longer` when the caller gave none.
float default_downsample_ratio(std::uint32_t longer);

// `fps` when finite and within 1..120; else the source's rate when finite and at least 1, at most
// 30; else 30.
double matte_frame_rate(std::optional<double> requested, double source_fps);

// All that makes a cut-out, as its key names it: the source's quick hash, the range used, the
// rate, the size and the ratio.
struct MatteKeyFields {
  std::string_view source_hash;
  double start = 0;
  double end = 0;
  double fps = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  float downsample_ratio = 0;
};

// The key's text (nine fields joined by "|") and the key (24 hexadecimal digits of its SHA-256).
std::string matte_key_text(const MatteKeyFields& fields);
std::string matte_key(std::string_view key_text);

// The record's speed figures: frames per model second and per elapsed second to one decimal (0
// when those seconds are not positive), the elapsed seconds to two.
struct MatteSpeed {
  double infer_fps = 0;
  double speed_fps = 0;
  double elapsed_sec = 0;
};
MatteSpeed matte_speed_figures(std::uint64_t frames, double model_seconds, double elapsed_seconds);

}  // namespace zorvik::matte
