// The matting task: one matting run at a time in the process (the matting lock), the last
// inference session kept for the next run, and the frame pipeline between two ffmpeg children:
// the decoder's raw RGB frames become model input on the decoder's reader, the recurrent step
// runs frame by frame on the task's thread, and a writer thread turns the results into raw RGBA
// frames for the encoder. A watch ends both children when the job is cancelled or when either
// child stops moving for longer than the ffmpeg stall limit, so neither can hold the lock.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "matte/rvm_step.hpp"
#include "matte/session.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::matte {

struct MattePipelineStats {
  std::string provider;  // "directml" or "cpu"
  std::uint64_t frames = 0;
  double elapsed_seconds = 0;  // from before the children start until all is joined
  double model_seconds = 0;
  double copy_seconds = 0;
  double decoder_wait_seconds = 0;
  double encoder_wait_seconds = 0;
  double reader_convert_seconds = 0;
  double writer_convert_seconds = 0;
  std::optional<NodePlacement> placement;
  bool fp16 = false;
};

// Called on the inference thread with the count of frames handed to the writer so far.
using FramesDone = std::function<void(std::uint64_t frames)>;

struct MatteTaskRequest {
  std::filesystem::path model;
  DeviceMode device = DeviceMode::cpu;
  bool fp16 = false;
  std::vector<std::string> decoder_args;  // write rgb24 frames of W×H to standard output
  std::vector<std::string> encoder_args;  // read rgba frames of W×H from standard input
  std::uint32_t width = 2;
  std::uint32_t height = 2;
  float downsample_ratio = 1.0f;
  core::CancelFlag cancel;
  FramesDone frames_done;
};

// Takes the matting lock (watching the cancel flag while it waits), reuses or builds the
// session, runs the pipeline. Failures: `cancelled`; `matte_gpu` (a GPU session failed) or
// `matte_model` (any other session failure), the session's text as detail; `ffmpeg_missing`;
// `matte_failed` (a frame, tensor, engine or shape error; or "ช่วงเวลาที่เลือกไม่มีภาพ" when the
// decoder gave no frame); `ffmpeg_failed` for the step that failed (reading frames, writing the
// matte), also with reason "stalled". Blocks; both children have ended when it returns.
core::Result<MattePipelineStats> run_matte_task(const MatteTaskRequest& request);

// The pipeline alone, on a session the caller holds: the stats without placement and fp16.
core::Result<MattePipelineStats> run_matte_pipeline(MatteSession& session, RvmState& state,
                                                    const MatteTaskRequest& request);

// The run's summary line after "[matte] ": "{frames} frames in {s}s = {fps} fps · ...".
std::string matte_summary(const MattePipelineStats& stats);

// A child's standard error as the pipeline keeps it: the last 16,384 bytes (cut forward to a
// character boundary) when the whole of it was valid UTF-8, else nothing.
class StderrKeeper {
 public:
  static constexpr std::size_t kKeepBytes = 16'384;
  void append(std::string_view chunk);
  std::string text() const;

 private:
  std::string tail_;
  std::string carry_;  // an unfinished character at the end of the last piece
  bool valid_ = true;
};

}  // namespace zorvik::matte
