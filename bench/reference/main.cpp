// zorvik-bench-reference: `reference_analyze` (probe, the frame decode, the sound decode, the
// picture and sound measures) against its floor, the same two ffmpeg command lines run one after
// the other without the program around them. What the command adds is the probe, reading the
// stacks back and the analysis.
// Argument: a work folder; the reference clip and the temporary folders go inside it.
#include "common/stats.hpp"
#include "core/jobs.hpp"
#include "core/subprocess.hpp"
#include "media/probe.hpp"
#include "reference/reference_analyze.hpp"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorvik::bench {
namespace {

namespace fs = std::filesystem;

void ffmpeg(std::vector<std::string> args) {
  core::SubprocessOptions options;
  options.program = core::find_on_path("ffmpeg").value_or("ffmpeg").string();
  options.args = std::move(args);
  options.stdout_options = core::OutputOptions::captured(16 * 1024 * 1024);
  options.stderr_options = core::OutputOptions::captured(64 * 1024);
  auto ran = core::run(std::move(options));
  if (!ran || !ran->success()) {
    throw std::runtime_error("ffmpeg failed");
  }
}

int run(const fs::path& work) {
  ::setenv("TMPDIR", work.c_str(), 1);
  const int runs = quick() ? 3 : 5;
  const int seconds = quick() ? 60 : 240;

  // Hard cuts every 4 s between a moving test pattern and flat colour, with a tone.
  const fs::path clip = work / "reference.mp4";
  const std::string length = std::to_string(seconds);
  ffmpeg({"-hide_banner",
          "-nostdin",
          "-y",
          "-loglevel",
          "error",
          "-f",
          "lavfi",
          "-i",
          "testsrc2=size=1280x720:rate=30:duration=" + length,
          "-f",
          "lavfi",
          "-i",
          "sine=frequency=300:duration=" + length,
          "-vf",
          "drawbox=c=0x3264C8:t=fill:enable='lt(mod(t,8),4)'",
          "-c:v",
          "libx264",
          "-preset",
          "ultrafast",
          "-pix_fmt",
          "yuv420p",
          "-c:a",
          "aac",
          clip.string()});

  const auto info = media::probe_media(clip, core::CancelFlag());
  if (!info) {
    throw std::runtime_error("the probe failed");
  }
  const reference::SamplingPlan plan = reference::sampling_plan(*info);
  std::vector<std::string> frames{"-hwaccel", "auto"};
  const auto decode =
      reference::frame_decode_args(plan, clip, work / "gray.raw", work / "color.raw");
  frames.insert(frames.end(), decode.begin(), decode.end());
  const auto sound = reference::audio_decode_args(plan, clip);

  std::vector<double> ours;
  std::vector<double> floor;
  core::CancelSource never;
  for (int i = 0; i < runs; ++i) {
    const core::JobContext job{core::job_progress_new("bench", [](const core::ProgressEvent&) {}),
                               never.flag()};
    auto start = Clock::now();
    const auto analysis = reference::reference_analyze(clip, job);
    if (!analysis) {
      throw std::runtime_error("reference_analyze failed: " + analysis.error().message);
    }
    ours.push_back(millis_since(start));
    start = Clock::now();
    ffmpeg(frames);
    ffmpeg(sound);
    floor.push_back(millis_since(start));
    if (i == 0) {
      std::cerr << "cuts " << analysis->cuts.cuts << ", looks " << analysis->broll.looks << "\n";
    }
  }
  log_samples("reference_analyze", ours, "ms");
  log_samples("its two ffmpeg runs alone", floor, "ms");
  row("reference_analyze, " + length + " s 720p reference vs its two ffmpeg runs", median(ours),
      median(floor), "ms", "<= 1.3x");
  return 0;
}

}  // namespace
}  // namespace zorvik::bench

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zorvik-bench-reference WORK_FOLDER\n";
    return 2;
  }
  try {
    return zorvik::bench::run(argv[1]);
  } catch (const std::exception& error) {
    std::cerr << "zorvik-bench-reference: " << error.what() << "\n";
    return 1;
  }
}
