#include "render/color_sample.hpp"

#include "core/read_file.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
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

double round_hundredths(double value) {
  const double rounded = std::round(value * 100.0) / 100.0;
  return rounded == 0 ? 0.0 : rounded;
}

}  // namespace

std::size_t RawFrames::count() const {
  const std::size_t size = static_cast<std::size_t>(width) * height * 3;
  return size == 0 ? 0 : bytes.size() / size;
}

std::string_view RawFrames::frame(std::size_t i) const {
  const std::size_t size = static_cast<std::size_t>(width) * height * 3;
  return bytes.substr(i * size, size);
}

FrameColorStats frame_color_stats(const RawFrames& frames) {
  double sum_y = 0;
  double sum_y2 = 0;
  double sum_s = 0;
  double sum_w = 0;
  std::uint64_t visited = 0;
  for (std::size_t f = 0; f < frames.count(); ++f) {
    const std::string_view frame = frames.frame(f);
    for (std::size_t p = 0; p * 3 + 2 < frame.size(); p += 2) {
      const auto r = static_cast<unsigned char>(frame[p * 3]);
      const auto g = static_cast<unsigned char>(frame[p * 3 + 1]);
      const auto b = static_cast<unsigned char>(frame[p * 3 + 2]);
      const double y = 0.299 * r + 0.587 * g + 0.114 * b;
      const int max = std::max({r, g, b});
      const int min = std::min({r, g, b});
      sum_y += y;
      sum_y2 += y * y;
      sum_s += max == 0 ? 0.0 : static_cast<double>(max - min) / max;
      sum_w += static_cast<double>(r) - b;
      ++visited;
    }
  }
  FrameColorStats stats{.preset = "original"};
  if (visited == 0) {
    return stats;
  }
  const double n = static_cast<double>(visited);
  const double m = sum_y / n;
  const double c = std::sqrt(std::max(0.0, sum_y2 / n - m * m));
  const double s = sum_s / n;
  const double w = sum_w / n;
  if (s >= 0.42) {
    stats.preset = "vivid";
    stats.strong = s >= 0.5;
  } else if (w >= 22) {
    stats.preset = "warm";
  } else if (s <= 0.28 && c >= 62) {
    stats.preset = "cinematic";
  }
  stats.brightness = round_hundredths(m);
  stats.saturation = round_hundredths(s);
  stats.contrast = round_hundredths(c);
  stats.warmth = round_hundredths(w);
  return stats;
}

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
  const FrameColorStats stats =
      frame_color_stats(RawFrames{.bytes = collected, .width = kSide, .height = kSide});
  return ColorSampleReply{.brightness = stats.brightness,
                          .contrast = stats.contrast,
                          .saturation = stats.saturation,
                          .warmth = stats.warmth,
                          .frames = frames};
}

}  // namespace zorvik::render
