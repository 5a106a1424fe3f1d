/*
 * Grabs a single frame through ffmpeg and returns it as text held wholly in memory.
 * media_preview_frame checks the path, probes the file just to learn its container, and passes
 * that with the time and the held width to preview_frame_args. The picture comes back on the run's
 * standard output, so its size is capped, and an empty or cut output becomes an error instead of a
 * data URL.
 */
#include "media/preview_frame.hpp"

#include "core/base64.hpp"
#include "core/try.hpp"
#include "files/file_errors.hpp"
#include "media/ffmpeg_error.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/preview_frames.hpp"
#include "media/probe.hpp"
#include "media/source_seek.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace zorvik::media {

namespace {

constexpr std::string_view kGrabStep = "ดึงภาพ";
constexpr std::size_t kMaxPictureBytes = 16 * 1024 * 1024;

}  // namespace

std::uint32_t preview_frame_width(std::optional<std::uint32_t> width) {
  const std::uint32_t asked = std::clamp<std::uint32_t>(width.value_or(640), 64, 3840);
  // Clearing the lowest bit rounds an odd width down, so 641 becomes 640; both bounds are even, so
  // the result stays within them.
  return asked & ~1u;
}

std::vector<std::string> preview_frame_args(const std::string& path, double t, std::uint32_t width,
                                            const std::optional<std::string>& format_name) {
  auto args = ffmpeg_base_args();
  // Finiteness is tested first because std::max(NaN, 0.0) would hand the NaN back.
  const double at = std::isfinite(t) ? std::max(t, 0.0) : 0.0;
  const SourceSeek seek = source_seek(at, format_name);
  if (seek.offset > 0) {
    const auto from = seek_input_args(seek);
    args.insert(args.end(), from.begin(), from.end());
  } else {
    args.insert(args.end(), {"-ss", seek_text(at)});
  }
  const auto door = media_input(path);
  args.insert(args.end(), door.begin(), door.end());
  // The lead trim comes first in the chain, so later filters see only frames that count. A 720x576
  // frame at SAR 16:15 is stretched to 768x576, then a width of 640 gives 640x480.
  args.insert(args.end(),
              {"-frames:v", "1", "-an", "-vf",
               jpeg_frame_filter(fmt::format("{}scale='2*round(iw*sar/2)':ih,setsar=1,scale={}:-2",
                                             seek_lead_trim(seek, std::nullopt), width)),
               "-q:v", "5", "-f", "image2pipe", "-c:v", "mjpeg", "pipe:1"});
  return args;
}

core::Result<std::string> media_preview_frame(const std::string& path, double t,
                                              std::optional<std::uint32_t> width) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return std::unexpected(files::file_missing_error(path));
  }
  // The container says how the grab seeks; a file the probe cannot read is grabbed the careful
  // way (a lead early), and ffmpeg's own error speaks for it.
  const auto probed = probe_media(path, core::CancelFlag());
  FfmpegRun run;
  run.args = preview_frame_args(path, t, preview_frame_width(width),
                                probed ? probed->format_name : std::nullopt);
  run.step = std::string(kGrabStep);
  // Its own flag: a preview is not a job and nothing cancels it.
  run.cancel = core::CancelFlag();
  run.stdout_limit = kMaxPictureBytes;
  auto output = TRY(run_ffmpeg(run));
  if (output.stdout_bytes.empty()) {
    return std::unexpected(ffmpeg_failed_error(kGrabStep, "no frame at this time"));
  }
  // A cut JPEG would still encode into a well-formed URL, so truncation has to be refused here.
  if (output.stdout_truncated) {
    return std::unexpected(ffmpeg_failed_error(kGrabStep, "the picture is larger than 16 MiB"));
  }
  return "data:image/jpeg;base64," + core::base64_encode(output.stdout_bytes);
}

}  // namespace zorvik::media
