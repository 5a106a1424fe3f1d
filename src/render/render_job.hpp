// The render job: one validated list into one MP4 through a fixed sequence of ffmpeg passes in
// the job's work folder (cut every range, join them into "base.mov", measure loudness, compose
// and encode into the temporary output), then the finished file renamed over the target and
// probed. When the composition encodes the picture again it draws every range from its source
// itself (sources up to 1080p, at most 24 ranges, no face bubble), and the cuts and "base.mov"
// carry the sound alone. The segments are cut side by side
// (bounded by the processors) with the results, the progress and the failure taken in range
// order; the sound's later passes may run beside the composition; every other pass runs alone. The
// cancel flag is checked between steps and watched by the runner during each child.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/jobs.hpp"
#include "core/record.hpp"
#include "render/edl_names.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zorvik::render {

struct RenderResult {
  std::string out_path;
  double duration = 0;           // measured, seconds rounded to milliseconds
  double expected_duration = 0;  // intro + body + outro as planned
  double intro_duration = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t size = 0;
  double fps = 0;
  std::uint64_t bit_rate = 0;
  std::string video_codec;

  // outPath, duration, expectedDuration, introDuration, width, height, size, fps, bitRate,
  // videoCodec.
  static const core::record::Table& fields();
};

struct RenderJob {
  std::filesystem::path project_dir;
  std::filesystem::path out_path;
  std::filesystem::path work_dir;
  const Edl* edl = nullptr;
  RenderQuality quality = RenderQuality::final;
  core::CancelFlag cancel;
  core::JobProgress progress;
  // How many segments are cut at once; 0: one per processor. The cuts' arguments do not depend
  // on it. 1 also runs the sound's passes one after the other with the composition, which then
  // carries the body's own sound itself.
  std::size_t max_children = 0;
  // When the composition encodes the picture again, whether it draws the segments from their
  // sources in its own graph (the cuts then write the sound alone); false writes each cut's
  // picture without loss and joins them first, as a face bubble needs.
  bool cuts_in_composition = true;
};

// The checks of the output path that need no source: absolute, an MP4 or MOV name, where a save
// dialog pointed or inside the project, outside the work folders, in a folder that exists. Made
// before any work, so a refused render touches nothing.
core::Status check_output_target(const std::filesystem::path& out,
                                 const std::filesystem::path& project_dir);

// Blocks until the render has finished, failed or been cancelled; the work folder is left for
// the caller to remove. The encode goes into a temporary output beside the target, created
// exclusively ("clip.part.mp4", or a numbered name when a file that is not ours holds it) in the
// target's folder opened once (beneath the project when it lies inside), which is renamed over
// the target through that folder when complete and removed otherwise.
core::Result<RenderResult> render_edl(const RenderJob& job);

// The planning check that every timed item of the list lies inside the body as it came out
// after the range ends were cut to their sources' lengths: "เวลาของ {item} เกินความยาววิดีโอ".
std::optional<std::string> item_time_beyond_body(const Edl& edl, double body_seconds);

}  // namespace zorvik::render
