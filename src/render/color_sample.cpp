#include "render/color_sample.hpp"

#include "core/read_file.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/frame_color_stats.hpp"
#include "media/probe.hpp"
#include "media/source_seek.hpp"
#include "media/tool_location.hpp"
#include "render/timeline.hpp"

#include <fmt/format.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>

namespace zorvik::render {

namespace {

constexpr std::size_t kMaxSamples = 8;
constexpr std::uint32_t kSide = 96;
constexpr std::size_t kFrameBytes = static_cast<std::size_t>(kSide) * kSide * 3;
constexpr std::string_view kSampleStep = "ดูสีของภาพ";
constexpr std::string_view kNoFrame = "อ่านภาพจากคลิปไม่ได้";
// A 96-pixel frame takes a second or two even from a large file; the whole call ends by then.
constexpr auto kSampleDeadline = std::chrono::seconds(60);

// Only a regular file is sampled. A named pipe or a device would hold ffmpeg's own open for
// ever, so the file is opened here first, without blocking, to tell.
bool is_regular_source(const std::string& path) {
  return core::open_regular_file(AT_FDCWD, path, core::LastLink::follow).has_value();
}

}  // namespace

const core::record::Table& ColorSampleAt::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&ColorSampleAt::path>("path"),
      record::required<&ColorSampleAt::at>("at"),
  };
  static constexpr record::Table kTable{"ColorSampleAt", kFields};
  return kTable;
}

const core::record::Table& ColorSampleReply::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ColorSampleReply::brightness>("brightness"),
      record::written<&ColorSampleReply::contrast>("contrast"),
      record::written<&ColorSampleReply::saturation>("saturation"),
      record::written<&ColorSampleReply::warmth>("warmth"),
      record::written<&ColorSampleReply::frames>("frames"),
  };
  static constexpr record::Table kTable{"ColorSampleReply", kFields};
  return kTable;
}

std::vector<std::string> color_sample_args(const std::string& path, double at,
                                           const std::optional<std::string>& format_name) {
  const double from = std::isfinite(at) ? std::max(at, 0.0) : 0.0;
  const media::SourceSeek seek = media::source_seek(from, format_name);
  std::vector<std::string> args = media::ffmpeg_base_args();
  if (seek.offset > 0) {
    const auto lead = media::seek_input_args(seek);
    args.insert(args.end(), lead.begin(), lead.end());
  } else {
    args.insert(args.end(), {"-ss", fmt_secs3(from)});
  }
  const auto door = media::media_input(path);
  args.insert(args.end(), door.begin(), door.end());
  args.insert(args.end(), {"-frames:v", "1", "-an", "-vf",
                           fmt::format("{0}scale={1}:{1}:flags=area,format=rgb24",
                                       media::seek_lead_trim(seek, std::nullopt), kSide),
                           "-f", "rawvideo", "pipe:1"});
  return args;
}

core::Result<ColorSampleReply> media_color_sample(const std::vector<ColorSampleAt>& samples) {
  auto program = media::ffmpeg_path();
  if (!program) {
    return std::unexpected(std::move(program.error()));
  }
  // No job and no cancel from the page: each run is bounded by the runner's stall watch and by
  // one deadline for the whole call, which ends a run still going when it passes.
  const core::CancelFlag cancel;
  const auto deadline = std::chrono::steady_clock::now() + kSampleDeadline;
  std::string collected;
  std::uint32_t frames = 0;
  std::map<std::string, std::optional<std::string>> containers;
  const std::size_t looked_at = std::min(samples.size(), kMaxSamples);
  for (std::size_t i = 0; i < looked_at && std::chrono::steady_clock::now() < deadline; ++i) {
    const ColorSampleAt& sample = samples[i];
    if (!std::isfinite(sample.at) || !is_regular_source(sample.path)) {
      continue;
    }
    // The container says how the grab seeks; the samples are mostly of one file, probed once.
    auto known = containers.find(sample.path);
    if (known == containers.end()) {
      const auto probed = media::probe_media(sample.path, cancel, deadline, std::string(kNoFrame));
      known = containers.emplace(sample.path, probed ? probed->format_name : std::nullopt).first;
    }
    media::FfmpegRun run;
    run.program = *program;
    run.args = color_sample_args(sample.path, sample.at, known->second);
    run.step = std::string(kSampleStep);
    run.cancel = cancel;
    run.stdout_limit = kFrameBytes + 1;
    run.watch = media::deadline_watch(deadline, std::string(kNoFrame));
    auto output = media::run_ffmpeg(run);
    if (!output || output->stdout_bytes.size() != kFrameBytes) {
      continue;
    }
    collected += output->stdout_bytes;
    ++frames;
  }
  if (frames == 0) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(kNoFrame)));
  }
  const media::FrameColorStats stats = media::frame_color_stats(
      media::RawFrames{.bytes = collected, .width = kSide, .height = kSide});
  return ColorSampleReply{.brightness = stats.brightness,
                          .contrast = stats.contrast,
                          .saturation = stats.saturation,
                          .warmth = stats.warmth,
                          .frames = frames};
}

}  // namespace zorvik::render
