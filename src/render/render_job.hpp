// The render job: one validated list into one MP4 through a fixed sequence of ffmpeg passes in
// the job's work folder (cut every range, join them into "base.mov", measure loudness, compose
// and encode into the temporary output), then the finished file renamed over the target and
// probed. At most one ffmpeg child runs at a time; the cancel flag is checked between steps and
// watched by the runner during each child.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/jobs.hpp"
#include "core/record.hpp"
#include "render/edl.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zorvik::render {

// The temporary output of a render: created exclusively under the "part.mp4" name beside the
// target (or a numbered variant when that name is taken by a file that is not ours), so that
// only a file this render made is ever written or removed.
class PartFile {
 public:
  explicit PartFile(std::filesystem::path wanted) : wanted_(std::move(wanted)) {}
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // Creates the file (empty) when it has not been created yet; `io` when no name is free.
  core::Result<std::filesystem::path> create();
  // The created file, if any.
  const std::optional<std::filesystem::path>& created() const { return created_; }
  // The file has been renamed into place: nothing is left to remove.
  void consumed() { created_.reset(); }
  // Removes the created file, if it is still there; failures are ignored.
  void remove();

 private:
  std::filesystem::path wanted_;
  std::optional<std::filesystem::path> created_;
};

// `out` with its extension replaced by "part.mp4" ("clip.mp4" gives "clip.part.mp4").
std::filesystem::path part_path_for(const std::filesystem::path& out);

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
  PartFile* part = nullptr;  // owned by the command, which removes it after a failure
  std::filesystem::path work_dir;
  const Edl* edl = nullptr;
  RenderQuality quality = RenderQuality::final;
  core::CancelFlag cancel;
  core::JobProgress progress;
};

// Blocks until the render has finished, failed or been cancelled; the work folder is left for
// the caller to remove.
core::Result<RenderResult> render_edl(const RenderJob& job);

// The planning check that every timed item of the list lies inside the body as it came out
// after the range ends were cut to their sources' lengths: "เวลาของ {item} เกินความยาววิดีโอ".
std::optional<std::string> item_time_beyond_body(const Edl& edl, double body_seconds);

}  // namespace zorvik::render
