/*
 * Measures a source's shake by reading small grey frames from FFmpeg and keeps the outcome as a
 * file in the source's folder. A request is checked first, then answered from a stored record if
 * that is enough for its mode. Otherwise "auto" probes a few windows and may stop there, while
 * "on", or a probe that finds shake, reads the whole clip chunk by chunk. Both paths share one
 * frame reader, which carries the cancel flag and a time limit. The file is written only after
 * measuring succeeds, so a cancelled or failed run leaves an earlier record in place.
 */
#include "render/stabilize.hpp"

#include "core/write_atomic.hpp"
#include "media/analysis_source.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/image_checks.hpp"
#include "media/source_manifest.hpp"
#include "media/source_seek.hpp"
#include "media/still.hpp"
#include "render/stab_analysis.hpp"
#include "render/stab_data.hpp"
#include "render/timeline.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <system_error>

namespace zorvik::render {

namespace fs = std::filesystem;

std::vector<std::string> stab_read_args(const fs::path& input, const media::MediaInfo& info,
                                        AnalysisSize size, double rate, double start,
                                        double length) {
  const media::SourceSeek seek = media::source_seek(start, info.format_name);
  // A seek a lead early where the container's seek lands after the start: the lead is dropped
  // first, so each chunk begins on its own frame and the pairs across chunk borders hold.
  std::string graph = "[0:v:0]" + media::seek_lead_trim(seek, length);
  // Pixels that are not square are first resampled to the probed width and height, so that the
  // analysis scale below works on the same picture shape its size was derived from.
  if (info.sar[0] != info.sar[1]) {
    graph += fmt::format("scale={}:{},setsar=1,", info.width, info.height);
  }
  // `start_time=0` pins the first output frame to the start of the read, which the chunked
  // analysis relies on to pair frames across borders. `area` averages the pixels it shrinks, and
  // `gray` gives one byte per pixel, so a frame is exactly width × height bytes.
  graph += fmt::format("fps={}:start_time=0,scale={}:{}:flags=area,format=gray[v]",
                       media::format_fps(rate), size.width, size.height);
  std::vector<std::string> args = media::ffmpeg_base_args();
  if (seek.offset > 0) {
    const auto lead = media::seek_input_args(seek);
    args.insert(args.end(), lead.begin(), lead.end());
  } else {
    // Placed before the input, where `-ss` and `-t` act on the input itself: FFmpeg seeks there
    // instead of decoding everything up to `start`.
    args.insert(args.end(), {"-ss", fmt_secs3(start), "-t", fmt_secs3(length)});
  }
  const auto door = media::media_input(input);
  args.insert(args.end(), door.begin(), door.end());
  args.insert(args.end(),
              {"-filter_complex", graph, "-map", "[v]", "-an", "-f", "rawvideo", "pipe:1"});
  return args;
}

namespace {

constexpr std::string_view kBadMode = "mode ต้องเป็น on หรือ auto";
constexpr std::string_view kBadHash = "hash ไม่ถูกต้อง";
constexpr std::string_view kNotInProject = "ไม่พบไฟล์นี้ในโปรเจกต์";
constexpr std::string_view kVideoOnly = "กันสั่นใช้ได้กับคลิปวิดีโอ";
constexpr std::string_view kInputMissing = "ไม่พบไฟล์ {}";
constexpr std::string_view kTooShort = "คลิปสั้นเกินไปสำหรับกันสั่น";
constexpr std::string_view kReadStep = "วัดการสั่นของภาพ";
constexpr std::string_view kReadTooLong = "วัดการสั่นของภาพนานเกิน 120 วินาที หยุดแล้ว";
constexpr std::string_view kMeasuring = "กำลังวัดการสั่นของภาพ";
constexpr std::string_view kStabilizing = "กำลังกันสั่น";

// Decides whether "auto" can stop after the quick probe, and whether a stored full record is
// reported as applying in that mode.
constexpr double kApplyShake = 0.25;
// Bounds the memory of one read, as the frames arrive as a single string: 20 s at 30 frames per
// second and 256×144 is 600 × 36864 bytes, about 22 MB.
constexpr double kChunkSeconds = 20;
// Applies to each read on its own, not to the whole job; a long clip may take many reads.
constexpr auto kReadLimit = std::chrono::seconds(120);

core::AppError stab_refusal(std::string_view message) {
  return core::app_error_new("invalid_request", std::string(message));
}

// What one run measures with, from the source's probe.
struct Analysis {
  fs::path input;
  // Not owned: it points into the manifest held by `stabilize_source`, which must outlive the
  // analysis.
  const media::MediaInfo* info = nullptr;
  AnalysisSize size;
  double rate = 30;
  double duration = 0;
};

// The grey frames of [start, start + length) at the analysis size and rate.
core::Result<std::string> read_gray_frames(const Analysis& analysis, double start, double length,
                                           const core::CancelFlag& cancel) {
  media::FfmpegRun run;
  run.args =
      stab_read_args(analysis.input, *analysis.info, analysis.size, analysis.rate, start, length);
  run.step = std::string(kReadStep);
  run.cancel = cancel;
  const double frames = std::isfinite(length) && length > 0 ? std::ceil(length * analysis.rate) : 0;
  // Room for four frames more than the length calls for, as rounding in the rate conversion can
  // add some: 2.5 s at 30 gives 75 + 4. A length that is not finite or not positive counts as 0
  // frames.
  run.stdout_limit = static_cast<std::size_t>(analysis.size.width) * analysis.size.height *
                     static_cast<std::size_t>(frames + 4);
  const auto deadline = std::chrono::steady_clock::now() + kReadLimit;
  run.watch = [deadline]() -> std::optional<core::AppError> {
    if (std::chrono::steady_clock::now() < deadline) {
      return std::nullopt;
    }
    return core::app_error_new("ffmpeg_failed", std::string(kReadTooLong));
  };
  auto output = media::run_ffmpeg(run);
  if (!output) {
    return std::unexpected(std::move(output.error()));
  }
  return std::move(output->stdout_bytes);
}

// The three sampled windows' shake; none when the job was cancelled or a read failed.
core::Result<double> quick_probe(const Analysis& analysis, const core::CancelFlag& cancel) {
  const double d = analysis.duration;
  // A 10 s clip is sampled in windows of 2.5 s starting at 1.875, 3.75 and 5.625 s; a clip of 2.5
  // s or less is read whole.
  const double length = std::min(std::max(d, 0.5), 2.5);
  std::vector<double> scores;
  for (const double p : {0.25, 0.5, 0.75}) {
    if (auto cancelled = core::check_cancelled(cancel); !cancelled) {
      return std::unexpected(std::move(cancelled.error()));
    }
    auto frames = read_gray_frames(analysis, std::max(0.0, p * (d - length)), length, cancel);
    if (!frames) {
      return std::unexpected(std::move(frames.error()));
    }
    const auto shifts =
        estimate_motion(*frames, analysis.size.width, analysis.size.height, std::nullopt);
    // Fewer than four shifts say too little about shake, so such a window has no vote instead of
    // counting as steady.
    if (shifts.size() >= 4) {
      scores.push_back(shake_score(camera_path(shifts, analysis.size.width, analysis.size.height),
                                   analysis.rate));
    }
    // The window already covered the whole clip, and the other two would read the same frames
    // again.
    if (length >= d) {
      break;
    }
  }
  // With nothing measurable the clip counts as steady, so "auto" ends with a quick record.
  if (scores.empty()) {
    return 0.0;
  }
  // The root mean square lets one shaky window stand out: scores of 0, 0 and 0.6 give 0.35, over
  // the 0.25 threshold, where a plain mean would give 0.2.
  double sum = 0;
  for (const double score : scores) {
    sum += score * score;
  }
  return std::sqrt(sum / static_cast<double>(scores.size()));
}

// The whole clip in chunks of at most 20 s, the frame pairs running across chunk borders.
core::Result<std::vector<FrameShift>> full_analysis(const Analysis& analysis,
                                                    const core::JobContext& job) {
  const std::size_t frame_bytes =
      static_cast<std::size_t>(analysis.size.width) * analysis.size.height;
  const double d = analysis.duration;
  std::vector<FrameShift> shifts;
  // The last whole frame of the chunk before, empty until one has been read.
  std::string previous;
  double t = 0;
  // A rest of half a frame or less is not read, since it might hold no frame at all. At 30 per
  // second a clip of 40.01 s ends after two chunks.
  while (d - 0.5 / analysis.rate > t) {
    if (auto cancelled = core::check_cancelled(job.cancel); !cancelled) {
      return std::unexpected(std::move(cancelled.error()));
    }
    const double length = std::min(d - t, kChunkSeconds);
    auto frames = read_gray_frames(analysis, t, length, job.cancel);
    if (!frames) {
      return std::unexpected(std::move(frames.error()));
    }
    // Without `previous` the pair across each border would be lost, and every later correction
    // would sit one frame early. Two chunks of 600 frames give 599 + 600 shifts, a path of 1200
    // points, one per frame.
    const auto chunk = estimate_motion(
        *frames, analysis.size.width, analysis.size.height,
        previous.empty() ? std::nullopt : std::optional<std::string_view>(previous));
    shifts.insert(shifts.end(), chunk.begin(), chunk.end());
    const std::size_t whole = frame_bytes == 0 ? 0 : frames->size() / frame_bytes;
    // A chunk without a whole frame keeps the older frame for the next pairing.
    if (whole > 0) {
      previous = frames->substr((whole - 1) * frame_bytes, frame_bytes);
    }
    t += length;
    // Runs from 10 to 100, as the first 10 belong to the steps before. The floor on `d` avoids a
    // division by zero.
    job.progress.report("stabilize", 10 + 90 * std::clamp(t / std::max(d, 0.000001), 0.0, 1.0));
  }
  if (shifts.size() < 2) {
    return std::unexpected(stab_refusal(kTooShort));
  }
  return shifts;
}

StabilizeResult result_of(const StabData& stab, bool apply, bool cached) {
  return {
      .apply = apply, .shake = stab.shake, .zoom = stab.zoom, .full = stab.full, .cached = cached};
}

}  // namespace

// Both tables are static because the returned reference, and the table's own view of the fields,
// must outlive the call.
const core::record::Table& StabilizeResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&StabilizeResult::apply>("apply"),
      record::written<&StabilizeResult::shake>("shake"),
      record::written<&StabilizeResult::zoom>("zoom"),
      record::written<&StabilizeResult::full>("full"),
      record::written<&StabilizeResult::cached>("cached"),
  };
  static constexpr record::Table kTable{"StabilizeResult", kFields};
  return kTable;
}

// To be called before `stabilize_source`, which does not check the mode and treats every text
// other than "on" as "auto".
core::Status check_stabilize_mode(std::string_view mode) {
  if (mode != "on" && mode != "auto") {
    return std::unexpected(stab_refusal(kBadMode));
  }
  return {};
}

core::Result<StabilizeResult> stabilize_source(const fs::path& project, std::string_view hash,
                                               std::string_view mode, const core::JobContext& job) {
  const bool forced = mode == "on";
  if (!media::is_source_id(hash)) {
    return std::unexpected(stab_refusal(kBadHash));
  }
  auto folder = media::analysis_source_folder(project, hash);
  if (!folder) {
    return std::unexpected(std::move(folder.error()));
  }
  const auto manifest = media::read_source_manifest(*folder);
  if (!manifest) {
    return std::unexpected(core::app_error_new("not_found", std::string(kNotInProject)));
  }

  // A full record answers both modes without measuring. A quick one answers only "auto"; "on"
  // carries on to a full analysis, which replaces it.
  if (const auto stored = read_stab_data(*folder)) {
    if (stored->full) {
      return result_of(*stored, forced || stored->shake >= kApplyShake, true);
    }
    if (!forced) {
      return result_of(*stored, false, true);
    }
  }

  const media::MediaInfo& info = manifest->info;
  // The negated comparison also refuses a duration that is NaN.
  if (manifest->still || media::is_image_path(manifest->original_path) || !info.has_video ||
      !(info.duration >= 0.5)) {
    return std::unexpected(stab_refusal(kVideoOnly));
  }
  const fs::path input = media::source_input_path(*folder, *manifest);
  std::error_code error;
  if (!fs::is_regular_file(input, error)) {
    return std::unexpected(
        core::app_error_new("not_found", fmt::format(fmt::runtime(kInputMissing), input.string())));
  }
  const Analysis analysis{.input = input,
                          .info = &info,
                          .size = stab_analysis_size(info.width, info.height),
                          .rate = stab_analysis_rate(info.fps),
                          .duration = std::max(info.duration, 0.0)};
  job.progress.report("stabilize", 0, std::string(kMeasuring));

  const fs::path target = *folder / kStabFileName;
  if (!forced) {
    auto shake = quick_probe(analysis, job.cancel);
    if (!shake) {
      return std::unexpected(std::move(shake.error()));
    }
    // The quick record is stored too, so the next "auto" request is answered without reading any
    // frames.
    if (*shake < kApplyShake) {
      const StabData quick = quick_stab_record(*shake, analysis.rate);
      // Unique temporary names: two runs on one source never interleave their files.
      if (auto written = core::write_atomic(target, stab_json_text(quick)); !written) {
        return std::unexpected(std::move(written.error()));
      }
      return result_of(quick, false, false);
    }
  }

  job.progress.report("stabilize", 10, std::string(kStabilizing));
  auto shifts = full_analysis(analysis, job);
  if (!shifts) {
    return std::unexpected(std::move(shifts.error()));
  }
  const StabData full =
      full_stab_record(*shifts, analysis.size.width, analysis.size.height, analysis.rate, forced);
  if (auto written = core::write_atomic(target, stab_json_text(full)); !written) {
    return std::unexpected(std::move(written.error()));
  }
  // Reported after the write, so whoever reacts to "done" finds the file in place.
  job.progress.report("done", 100);
  return result_of(full, full.apply, false);
}

}  // namespace zorvik::render
