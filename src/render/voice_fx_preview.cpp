/*
 * Renders a short excerpt of a media file through ffmpeg, with or without a voice effect, and
 * hands it back as text that can be played directly. The request is checked first, then a
 * temporary file is created, ffmpeg writes into it under a time limit, and its bytes are read back
 * and encoded. The graph is built by a function of its own that touches no files. Each failed step
 * ends the call with an error value.
 */
#include "render/voice_fx_preview.hpp"

#include "core/base64.hpp"
#include "core/read_file.hpp"
#include "core/temp_output.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/preview_frames.hpp"
#include "media/range_zoom.hpp"
#include "render/render_job_texts.hpp"
#include "render/sound_texts.hpp"
#include "render/voice_fx.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <system_error>

namespace zorvik::render {

namespace fs = std::filesystem;

namespace {

constexpr auto kPreviewLimit = std::chrono::seconds(60);
// Seconds of fade at both ends of the excerpt; the graph text spells the same 0.03 out literally.
constexpr double kEdgeFade = 0.03;
// At most 3.8 s of 24 kHz 16-bit mono is about 182 kB; anything far past it is not ours.
constexpr std::uint64_t kPreviewMaxBytes = 1 << 20;

// "zorvik-voicefx-<pid>-<ns since 1970>-<call>.wav" in the system's temporary folder.
fs::path preview_target(const fs::path& folder) {
  // The counter tells apart calls of one process that read the same clock value, and the process
  // id tells apart processes.
  static std::atomic<std::uint64_t> calls{0};
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  return folder /
         fmt::format("zorvik-voicefx-{}-{}-{}.wav", ::getpid(), nanos, calls.fetch_add(1) + 1);
}

}  // namespace

// The sound is brought to 48 kHz before the effect, since the pitch effects compute their ratios
// from that rate, and goes down to 24 kHz mono only at the end. Three seconds with the echo fade
// out from 2.97, gain 0.8 s of silence and are trimmed to 3.8 s; without an effect the trim stays
// at 3 s.
std::string voice_fx_preview_graph(double length, std::optional<VoiceEffect> effect) {
  std::string graph = fmt::format(
      "[0:a:0]aresample=48000,aformat=sample_fmts=fltp:channel_layouts=stereo,"
      "asetpts=PTS-STARTPTS,afade=t=in:st=0:d=0.03,afade=t=out:st={}:d=0.03",
      media::fmt_num5(std::max(length - kEdgeFade, 0.0)));
  double tail = 0;
  if (effect) {
    // The effect rings out into silence added after the excerpt: without it an echo stops
    // with its last tap, short of the tail.
    const auto chain = voice_effect_chain(*effect);
    tail = chain.tail_seconds;
    graph += fmt::format(",apad=pad_dur={},{}", media::fmt_num5(tail), chain.filters);
  }
  return graph + fmt::format(",atrim=duration={},aresample=24000,aformat=channel_layouts=mono[a]",
                             media::fmt_num5(length + tail));
}

core::Result<std::string> media_voice_fx_preview(const VoiceFxPreviewRequest& request) {
  std::error_code error;
  // With the error code passed in, a path that cannot be examined does not throw but counts as
  // missing, as a folder does.
  if (!fs::is_regular_file(fs::path(request.path), error)) {
    return std::unexpected(core::app_error_new(
        "not_found", fmt::format(fmt::runtime(texts::kPreviewFileMissing), request.path)));
  }
  if (!std::isfinite(request.start)) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kPreviewBadStart)));
  }
  const double wanted = request.duration.value_or(3.0);
  // 0.05 becomes 0.2 and 10 becomes 3. NaN would pass through the clamp unchanged, so non-finite
  // values are caught before it.
  const double length = std::isfinite(wanted) ? std::clamp(wanted, 0.2, 3.0) : 3.0;

  // The folder is shared with other users and ffmpeg overwrites ("-y"): the file is made here,
  // new, under a name no one else holds, with owner-only access, before ffmpeg opens it.
  const fs::path folder = fs::temp_directory_path(error);
  if (error) {
    return std::unexpected(core::app_error_io(texts::kTempOutputContext, error));
  }
  // This object has to stay alive until the file has been read back at the end of the function.
  auto output =
      core::TempOutput::create(preview_target(folder), "wav", core::TempNaming::fixed, 0600);
  if (!output) {
    return std::unexpected(core::app_error_io(texts::kTempOutputContext, output.error()));
  }

  auto args = media::ffmpeg_base_args();
  // Both options stand ahead of the input and so limit what is read from it. Placed after the
  // input, the length would limit the output and cut off the effect's tail.
  args.insert(args.end(),
              {"-ss", media::seek_text(request.start), "-t", fmt::format("{:.3f}", length)});
  const auto door = media::media_input(fs::path(request.path));
  args.insert(args.end(), door.begin(), door.end());
  args.insert(args.end(),
              {"-filter_complex", voice_fx_preview_graph(length, request.effect), "-map", "[a]",
               "-vn", "-c:a", "pcm_s16le", "-f", "wav", media::ffmpeg_file_arg(output->path())});
  media::FfmpegRun run;
  run.args = std::move(args);
  run.step = std::string(texts::kPreviewStep);
  // A steady clock keeps the limit right when the system time is changed. The deadline is copied
  // into the watch, which answers with an error from that moment on and with nothing before it.
  const auto deadline = std::chrono::steady_clock::now() + kPreviewLimit;
  run.watch = [deadline]() -> std::optional<core::AppError> {
    if (std::chrono::steady_clock::now() >= deadline) {
      return core::app_error_new("ffmpeg_failed", std::string(texts::kPreviewTooLong));
    }
    return std::nullopt;
  };
  if (auto ran = media::run_ffmpeg(run); !ran) {
    return std::unexpected(std::move(ran.error()));
  }
  auto bytes = core::read_file(output->path(), kPreviewMaxBytes);
  if (!bytes) {
    return std::unexpected(core::app_error_io(texts::kPreviewReadContext, bytes.error()));
  }
  // Base64 turns 3 bytes into 4 characters, so the longest preview of about 182 kB becomes about
  // 243 kB of text.
  return "data:audio/wav;base64," + core::base64_encode(*bytes);
}

}  // namespace zorvik::render
