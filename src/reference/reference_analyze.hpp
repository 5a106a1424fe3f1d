// `reference_analyze`: the style of a reference clip measured from its first 240 seconds at
// most. One ffmpeg run decodes a small gray stack and a small colour stack into a temporary
// folder of the run's own (hardware decoding first, one software retry), a second one pipes the
// mono 16 kHz sound into memory, and the picture and sound measures make one reply. Nothing of
// the run is left on disk, however it ends.
#pragma once

#include "core/app_error.hpp"
#include "core/job_context.hpp"
#include "core/record.hpp"
#include "media/media_info.hpp"
#include "reference/audio/audio_analysis.hpp"
#include "reference/frames/frame_analysis.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::reference {

inline constexpr double kMaxSampleSec = 240.0;

struct ReferenceAnalysis {
  std::uint64_t version = 1;
  std::string file_name;
  double duration_sec = 0;
  double analyzed_sec = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double fps = 0;
  bool has_audio = false;
  CutStats cuts;
  BrollStats broll;
  ZoomStats zoom;
  std::vector<PaletteEntry> palette;
  LookStats look;
  CaptionStats caption;
  std::optional<ReferenceAudioStats> audio;  // null without sound enough to measure
  std::string method = "heuristic";
  std::uint64_t elapsed_ms = 0;
  // version, fileName, durationSec, analyzedSec, width, height, fps, hasAudio, cuts, broll,
  // zoom, palette, look, caption, audio, method, elapsedMs
  static const core::record::Table& fields();
};

// The path check of the reference commands: `invalid_request` "ต้องเป็นไฟล์ในเครื่อง (path เต็ม)"
// for an empty or relative path, `not_found` "ไม่พบไฟล์ … ไฟล์อาจถูกย้ายหรือลบไปแล้ว" when it
// names no existing file (links followed; a folder is no file).
core::Result<std::filesystem::path> reference_local_path(std::string_view path);

// What is decoded, fixed once from the probe.
struct SamplingPlan {
  double sample_sec = 0;           // min(duration, 240)
  std::uint32_t frame_rate = 0;    // of the gray stack: round(fps) up to 30, else 25
  double colour_rate = 0;          // 240 / sample, within 0.5..4
  std::uint32_t source_width = 1;  // the probe's, 0 taken as 1
  std::uint32_t source_height = 1;
  std::uint32_t gray_width = 0;
  std::uint32_t gray_height = 0;
  std::uint32_t colour_width = 0;
  std::uint32_t colour_height = 0;
};

SamplingPlan sampling_plan(const media::MediaInfo& info);

// "[0:v]fps=A,split=2[a][b];[a]scale=…,format=gray[g];[b]fps=C,scale=…,format=rgb24[c]".
std::string frame_filter_graph(const SamplingPlan& plan);

// The 21 arguments of the frame decode (without hardware decoding) and the 14 of the sound.
std::vector<std::string> frame_decode_args(const SamplingPlan& plan,
                                           const std::filesystem::path& file,
                                           const std::filesystem::path& gray_file,
                                           const std::filesystem::path& colour_file);
std::vector<std::string> audio_decode_args(const SamplingPlan& plan,
                                           const std::filesystem::path& file);

// The run's temporary folder, "zv-ref-<pid>-<nanoseconds>" in the system's temporary folder,
// private to the user; removed with everything in it when dropped.
class ReferenceTempDir {
 public:
  static core::Result<ReferenceTempDir> create();
  ReferenceTempDir(ReferenceTempDir&& other) noexcept;
  ReferenceTempDir& operator=(ReferenceTempDir&&) = delete;
  ReferenceTempDir(const ReferenceTempDir&) = delete;
  ReferenceTempDir& operator=(const ReferenceTempDir&) = delete;
  ~ReferenceTempDir();

  const std::filesystem::path& path() const { return path_; }
  // Removes the folder now; failures are ignored.
  void remove();

 private:
  explicit ReferenceTempDir(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;  // empty once removed
};

// The analysis of `file` (checked by `reference_local_path`) in the registered job. Failures:
// the probe's, `invalid_request` (no picture, shorter than a second), `io` (the temporary
// folder, reading the frames, a failed analysis), `cancelled`, the second frame decode's
// (`ffmpeg_failed`, `ffmpeg_missing`), `ffmpeg_missing` for the sound.
core::Result<ReferenceAnalysis> reference_analyze(const std::filesystem::path& file,
                                                  const core::JobContext& job);

}  // namespace zorvik::reference
