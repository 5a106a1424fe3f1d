/*
 * Encodes a proxy into a temporary file and gives it the tier's name only once a probe has
 * confirmed its size and orientation. make_proxy drives the sequence: remove the old pair, encode
 * with proxy_encode_args through run_attempt, retry with less hardware help when ffmpeg fails,
 * clear leftover rotation, probe, commit, write the metadata. The metadata comes last because its
 * presence marks a finished proxy. Width, height and rotation from the job's MediaInfo shape both
 * the filter chain and the final check, so the two must keep computing the size in the same way.
 */
#include "media/proxy_make.hpp"

#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/quiet_fs.hpp"
#include "core/temp_output.hpp"
#include "core/try.hpp"
#include "media/colour_space.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/fit_chain.hpp"
#include "media/image_checks.hpp"
#include "media/probe.hpp"
#include "storage/path_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr std::string_view kProxyStep = "ทำไฟล์ตัวอย่างสำหรับเล่นในแอป";
constexpr std::string_view kAttemptMessage = "กำลังทำไฟล์ตัวอย่างสำหรับเล่นลื่น ๆ ";
constexpr std::string_view kSaveProxyContext = "บันทึกไฟล์ตัวอย่าง";

// Adding 59 before the division rounds up: 120 seconds give 2 minutes and 121 give 3. A limit
// under one second counts as 0 seconds and is lifted to 1 minute.
std::uint64_t whole_minutes_up(milliseconds limit) {
  const auto secs = static_cast<std::uint64_t>(limit.count() / 1000);
  return std::max<std::uint64_t>(1, (secs + 59) / 60);
}

void report(const ProxyJob& job, std::string_view phase, double pct,
            std::optional<std::string> message) {
  if (job.progress != nullptr) {
    job.progress->report(phase, pct, std::move(message));
  }
}

core::AppError proxy_rotated_error() {
  return core::app_error_new("proxy_rotated",
                             "ไฟล์ตัวอย่างออกมาผิดแนว จึงไม่ใช้ ตัวอย่างจะเล่นจากไฟล์ต้นฉบับแทน");
}

// One encoding run under the two limits; the stderr tail on success.
core::Status run_attempt(const ProxyJob& job, const ProxyLimits& limits,
                         std::vector<std::string> args, const std::string& message) {
  // Taken anew for each run, so a retry gets its full time limits again.
  const auto started = Clock::now();
  // Milliseconds from the start of the run to the last progress block; shared with the watch.
  auto last_progress = std::make_shared<std::atomic<std::int64_t>>(0);
  // With 0.0 as the first argument, std::max also turns a NaN duration into 0, and the percentage
  // then stays at 0.
  const double duration = std::max(0.0, job.info.duration);
  FfmpegRun run;
  run.args = std::move(args);
  run.step = std::string(kProxyStep);
  run.cancel = job.cancel;
  run.progress = true;
  run.stderr_keep = kStderrKeepBytes;
  run.priority = job.background ? RunPriority::background : RunPriority::normal;
  // The time is stored before the position is looked at, so a block without a usable position
  // still counts as a sign of life. Position 30 of a 120-second source reports 25 percent. The job
  // is captured by reference and must outlive the run.
  run.on_progress = [&job, started, last_progress, duration, message](double position) {
    last_progress->store(std::chrono::duration_cast<milliseconds>(Clock::now() - started).count());
    double pct = 0;
    if (std::isfinite(position) && duration > 0) {
      pct = 100.0 * std::clamp(position / duration, 0.0, 1.0);
    }
    report(job, "proxy", pct, message);
  };
  // The total limit is tested first and wins when both have passed. The last-progress time starts
  // at 0, so silence from the very start counts too: with a 120-second limit, a run whose last
  // block came at 30 seconds is stopped at 150.
  run.watch = [started, last_progress, limits]() -> std::optional<core::AppError> {
    const auto now = std::chrono::duration_cast<milliseconds>(Clock::now() - started);
    if (now >= limits.total) {
      return proxy_total_timeout_error(limits.total);
    }
    if (now - milliseconds(last_progress->load()) >= limits.no_progress) {
      return proxy_no_progress_error(limits.no_progress);
    }
    return std::nullopt;
  };
  TRY(run_ffmpeg(run));
  return {};
}

// ffmpeg 5.1 copies the source's display matrix into the output when it is told not to rotate
// (the filter chain already turned the picture), so a turned source's proxy would read as turned
// again: a remux that sets the rotation to 0 clears it.
// The remux is another temporary output of the same video, which then stands in for the first.
core::Status clear_rotation(const ProxyJob& job, core::TempOutput& part) {
  auto upright = core::TempOutput::create(part.target(), "part.mp4", core::TempNaming::per_process);
  if (!upright) {
    return std::unexpected(core::app_error_io(kSaveProxyContext, upright.error()));
  }
  auto args = ffmpeg_base_args();
  // The input is the proxy just encoded, so it is opened as the app's own mov file and not as an
  // imported source.
  const auto door = own_input(part.path(), OwnFormat::mov);
  args.insert(args.end(), door.begin(), door.end());
  // The streams are copied, not encoded again, so the picture loses nothing; only the rotation tag
  // and the container are rewritten.
  args.insert(args.end(), {"-map", "0", "-c", "copy", "-metadata:s:v:0", "rotate=0", "-movflags",
                           "+faststart", ffmpeg_file_arg(upright->path())});
  FfmpegRun run;
  run.args = std::move(args);
  run.step = std::string(kProxyStep);
  run.cancel = job.cancel;
  run.priority = job.background ? RunPriority::background : RunPriority::normal;
  TRY(run_ffmpeg(run));
  // Done only after the remux succeeded. The caller probes and commits through `part`, so it must
  // now own the upright file.
  part = std::move(*upright);
  return {};
}

}  // namespace

std::string proxy_filter_chain(const MediaInfo& info, ProxyTier tier, bool gpu_frames,
                               bool tone_map, bool picture) {
  std::vector<std::string> filters;
  // Lowering the frame rate first spares the later filters the frames that would be dropped
  // anyway.
  filters.push_back("fps=" + format_fps(proxy_fps(tier, info.fps)));
  // Scaling here runs on the CPU, so frames on the card must be fetched before it. Callers pass
  // gpu_frames only for a pixel format that hw_download_format knows, as no download step is added
  // otherwise.
  if (gpu_frames) {
    if (const auto format = hw_download_format(info.pix_fmt)) {
      filters.emplace_back("hwdownload");
      filters.push_back("format=" + std::string(*format));
    }
  }
  const auto [w, h] = proxy_target_size(tier, info.width, info.height);
  // The target is the upright size, but scaling happens before the turn, so a quarter turn swaps
  // the sides. A 1080×1920 display with rotation 90 in the quick tier targets 360×640, is scaled
  // to 640×360 and reaches 360×640 through the transpose.
  const bool quarter_turn = info.rotation == 90 || info.rotation == 270;
  filters.push_back(
      fmt::format("scale={}:{}:flags=bilinear", quarter_turn ? h : w, quarter_turn ? w : h));
  if (tone_map) {
    filters.emplace_back(kToneMapChain);
  }
  if (info.rotation == 90) {
    filters.emplace_back("transpose=cclock");
  } else if (info.rotation == 180) {
    filters.emplace_back("hflip,vflip");
  } else if (info.rotation == 270) {
    filters.emplace_back("transpose=clock");
  }
  filters.emplace_back("sidedata=mode=delete:type=DISPLAYMATRIX");
  // Evening the sides can shift the proportions slightly, and scale records that as a non-square
  // pixel ratio; this resets it.
  filters.emplace_back("setsar=1");
  filters.push_back(picture ? bt709_yuv_filter() : std::string("format=yuv420p"));
  return fmt::format("{}", fmt::join(filters, ","));
}

std::vector<std::string> proxy_encode_args(const fs::path& input, const MediaInfo& info,
                                           ProxyTier tier, const ProxyAttempt& attempt,
                                           bool tone_map, const fs::path& part) {
  const bool full = tier == ProxyTier::full;
  const double fps = proxy_fps(tier, info.fps);
  const bool gpu_frames = attempt.hwaccel && attempt.gpu_frames;
  // ffmpeg applies options to the next file named, so the decoder, rotation and still-picture
  // options must stand before the input and the encoding options between it and the output.
  auto args = ffmpeg_base_args();
  if (attempt.hwaccel) {
    const auto hw = hwaccel_input_args(*attempt.hwaccel, gpu_frames);
    args.insert(args.end(), hw.begin(), hw.end());
  }
  // The filter chain does the turning; without this option ffmpeg would turn the picture as well
  // and it would end up turned twice.
  args.emplace_back("-noautorotate");
  const bool picture = is_image_path(storage::path_text(input));
  if (picture) {
    // "-loop 1" repeats a still without end, so "-t" has to bound it; a 5-second still gets
    // "5.000". A NaN or infinite duration must not reach that text.
    const double seconds = std::isfinite(info.duration) && info.duration > 0 ? info.duration : 0.0;
    args.insert(args.end(), {"-loop", "1", "-framerate", format_fps(fps), "-t",
                             fmt::format("{:.3f}", seconds)});
  }
  const std::string gop = std::to_string(proxy_gop(fps));
  const auto door = media_input(input);
  args.insert(args.end(), door.begin(), door.end());
  // The "?" makes the sound optional, so a source without an audio stream still encodes. The
  // forced keyframes go by time, landing on the first frame at or after each half second: frames
  // 0, 8 and 15 at 15 fps. This keeps seeking in the preview short.
  args.insert(args.end(), {"-map",
                           "0:v:0",
                           "-map",
                           "0:a:0?",
                           "-dn",
                           "-sn",
                           "-map_metadata",
                           "-1",
                           "-map_chapters",
                           "-1",
                           "-vf",
                           proxy_filter_chain(info, tier, gpu_frames, tone_map, picture),
                           "-c:v",
                           "libx264",
                           "-preset",
                           full ? "veryfast" : "ultrafast",
                           "-crf",
                           full ? "26" : "28",
                           "-pix_fmt",
                           "yuv420p",
                           "-g",
                           gop,
                           "-keyint_min",
                           gop,
                           "-force_key_frames",
                           "expr:gte(t,n_forced*0.5)",
                           "-c:a",
                           "aac",
                           "-b:a",
                           full ? "128k" : "96k",
                           "-ac",
                           "2",
                           "-ar",
                           "48000",
                           "-movflags",
                           "+faststart"});
  if (picture) {
    const auto tags = bt709_tag_args();
    args.insert(args.end(), tags.begin(), tags.end());
  }
  args.push_back(ffmpeg_file_arg(part));
  return args;
}

// A 60-second source gets 360 seconds, and the cap of six hours is reached at a duration of 5370
// seconds. Bounding the value before the cast also keeps huge durations from overflowing.
ProxyLimits proxy_limits(double duration) {
  double secs = 120;
  if (std::isfinite(duration)) {
    secs = std::min(120.0 + 4.0 * std::max(0.0, duration), 21600.0);
  }
  return ProxyLimits{milliseconds(static_cast<std::int64_t>(std::ceil(secs * 1000))),
                     std::chrono::seconds(120)};
}

core::AppError proxy_total_timeout_error(milliseconds total) {
  return core::app_error_new(
      "timeout", fmt::format("ทำไฟล์ตัวอย่างนานเกิน {} นาที จึงหยุดไว้ ตัวอย่างจะเล่นจากไฟล์ต้นฉบับแทน",
                             whole_minutes_up(total)));
}

core::AppError proxy_no_progress_error(milliseconds no_progress) {
  return core::app_error_new(
      "timeout",
      fmt::format(
          "อ่านไฟล์ต้นฉบับไม่คืบหน้าเลย {} นาที (ไดรฟ์เครือข่ายหลุด?) จึงหยุดไว้ ตัวอย่างจะเล่นจากไฟล์ต้นฉบับแทน",
          whole_minutes_up(no_progress)));
}

core::Result<ProxyReply> make_proxy(const ProxyJob& job) {
  const auto names = proxy_file_names(job.tier);
  const fs::path video = job.source_folder / names.video;
  const fs::path meta_file = job.source_folder / names.meta;
  // The metadata goes first, so a half-removed pair never reads as a finished proxy.
  core::remove_quietly(meta_file);
  // The old proxy is gone from here on, so a later failure leaves the tier with no proxy, not with
  // the previous one.
  core::remove_quietly(video);
  auto part = core::TempOutput::create(video, "part.mp4", core::TempNaming::per_process);
  if (!part) {
    return std::unexpected(core::app_error_io(kSaveProxyContext, part.error()));
  }

  const std::string display_name = storage::path_text(job.input.filename());
  // Without zscale in this ffmpeg the tone-mapping step is left out and an HDR source is encoded
  // without it.
  const bool tone_map = job.info.hdr && ffmpeg_capabilities().has_zscale;
  // Covers all attempts, the remux and the probe, so the recorded time is the whole wait and not
  // just the run that succeeded.
  const auto started = Clock::now();
  const ProxyLimits limits = job.limits.value_or(proxy_limits(job.info.duration));

  ProxyAttempt attempt;
  if (!is_image_path(storage::path_text(job.input))) {
    attempt.hwaccel =
        pick_hwaccel(job.info.video_codec, job.info.coded_width, job.info.coded_height);
  }
  attempt.gpu_frames = attempt.hwaccel && hw_download_format(job.info.pix_fmt);
  const std::string message = std::string(kAttemptMessage) + display_name;
  // Each failure takes away one hardware feature, so there are at most three runs: frames kept on
  // the card, then hardware decoding with frames copied to memory, then software. All of them
  // write to the same temporary path.
  for (;;) {
    report(job, "proxy", 0, message);
    auto done = run_attempt(
        job, limits,
        proxy_encode_args(job.input, job.info, job.tier, attempt, tone_map, part->path()), message);
    if (done) {
      break;
    }
    // Only a failure of ffmpeg itself is worth another decoder. A timeout or a cancellation has a
    // different code and is returned at once.
    const bool ffmpeg_failed = std::strcmp(done.error().code, "ffmpeg_failed") == 0;
    if (ffmpeg_failed && attempt.gpu_frames) {
      attempt.gpu_frames = false;
    } else if (ffmpeg_failed && attempt.hwaccel) {
      attempt.hwaccel.reset();
    } else {
      return std::unexpected(std::move(done.error()));
    }
  }

  // Must come before the probe, which rejects a result that still carries a rotation.
  if (job.info.rotation != 0) {
    TRY(clear_rotation(job, *part));
  }
  const auto [width, height] = proxy_target_size(job.tier, job.info.width, job.info.height);
  auto probed = probe_media(part->path(), job.cancel);
  if (!probed || !probed->has_video || probed->rotation != 0 || probed->width != width ||
      probed->height != height) {
    // A cancellation keeps its own error. Any other probe failure, like a wrong size or a missing
    // video stream, is reported as proxy_rotated, and the uncommitted file never takes the tier's
    // name.
    if (!probed && std::strcmp(probed.error().code, "cancelled") == 0) {
      return std::unexpected(std::move(probed.error()));
    }
    return std::unexpected(proxy_rotated_error());
  }
  if (const auto error = part->commit()) {
    return std::unexpected(core::app_error_io(kSaveProxyContext, error));
  }
  const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();

  // The profile keeps its default, kProxyProfile, which ties the record to the current format. The
  // frame rate is the one asked of ffmpeg, not a measured one.
  ProxyMeta meta;
  meta.key = job.key;
  meta.width = width;
  meta.height = height;
  meta.fps = proxy_fps(job.tier, job.info.fps);
  // The attempt now holds the settings of the run that succeeded, so a fallback to software leaves
  // this empty.
  if (attempt.hwaccel) {
    meta.hwaccel = attempt.hwaccel->name;
  }
  meta.elapsed_sec = std::round(elapsed * 10.0) / 10.0;
  std::error_code size_error;
  const auto size = fs::file_size(video, size_error);
  // An unreadable size is recorded as 0 and does not fail a proxy that is already in place.
  meta.size = size_error ? 0 : size;
  meta.created_at = core::unix_millis_now();
  meta.used_at = core::unix_millis_now();
  // If the process stops before this line, the video stands without metadata, read_proxy_meta
  // finds nothing and the proxy does not count as finished. "done" is reported only after the
  // record is stored.
  TRY(write_proxy_meta(job.source_folder, job.tier, meta));
  report(job, "done", 100, std::nullopt);
  return proxy_reply_from(job.source_folder, job.tier, meta, false);
}

}  // namespace zorvik::media
