/*
 * Measures a file's sound by running ffmpeg with two chained audio filters and reading the numbers
 * from its standard error. file_in_project opens the file and audio_stats_limit gives a time
 * budget; measure_audio_stats takes an input and a limit, runs the pass and hands the captured
 * text to parse_audio_stats. A value that is absent or unreadable stays empty and does not fail
 * the measurement.
 */
#include "media/audio_stats.hpp"

#include "core/ascii_text.hpp"
#include "core/try.hpp"
#include "files/file_errors.hpp"
#include "media/decimal_text.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/tool_location.hpp"

#include <cmath>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kAudioStatsStep = "วัดเสียงของคลิป";
// ffmpeg 5.1 refuses "framelog=quiet"; "verbose" prints the same summary (and the per-frame lines
// at a level this pass does not show).
constexpr std::string_view kAudioStatsFilter =
    "ebur128=peak=true:framelog=verbose,astats=measure_perchannel=none:measure_overall=Peak_level+"
    "RMS_level+Noise_floor+Flat_factor";

// The block of the ebur128 summary being read; it decides whether an "I:" or "Peak:" line is
// accepted.
enum class Section { none, integrated, range, true_peak };

}  // namespace

const core::record::Table& AudioStats::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&AudioStats::lufs>("lufs"),
      record::written<&AudioStats::true_peak>("truePeak"),
      record::written<&AudioStats::noise_floor>("noiseFloor"),
      record::written<&AudioStats::flat_factor>("flatFactor"),
  };
  static constexpr record::Table kTable{"AudioStats", kFields};
  return kTable;
}

std::optional<double> parse_stat_number(std::string_view text) {
  const auto trimmed = core::trim_ascii_space(text);
  // Cuts off the unit: "-14.2 LUFS" gives the word "-14.2". Without white space find_first_of
  // returns npos and the whole text is the word.
  const auto word = trimmed.substr(0, trimmed.find_first_of(" \t\r\n\v\f"));
  return parse_decimal_f64(word);
}

AudioStats parse_audio_stats(std::string_view stderr_text) {
  AudioStats stats;
  bool in_summary = false;
  Section section = Section::none;
  std::size_t at = 0;
  // The bound includes size() so that a last line without a newline is read too; the position is
  // then set to size() + 1, which ends the loop.
  while (at <= stderr_text.size()) {
    const auto end = stderr_text.find('\n', at);
    const auto line = core::trim_ascii_space(
        stderr_text.substr(at, end == std::string_view::npos ? end : end - at));
    at = end == std::string_view::npos ? stderr_text.size() + 1 : end + 1;
    // Measurements count only after this heading, so per-frame lines printed earlier are not taken
    // for the summary.
    if (line.find("Parsed_ebur128") != std::string_view::npos && line.ends_with("Summary:")) {
      in_summary = true;
      continue;
    }
    if (in_summary) {
      if (line.starts_with("Integrated loudness")) {
        section = Section::integrated;
      } else if (line.starts_with("Loudness range")) {
        section = Section::range;
      } else if (line.starts_with("True peak")) {
        section = Section::true_peak;
      } else if (line.starts_with("I:") && section == Section::integrated) {
        stats.lufs = parse_stat_number(line.substr(2));
      } else if (line.starts_with("Peak:") && section == Section::true_peak) {
        stats.true_peak = parse_stat_number(line.substr(5));
      }
    }
    if (line.find("Parsed_astats") != std::string_view::npos) {
      // The text after the log prefix is matched: "[Parsed_astats_1 @ 0x55] Flat factor: 0.00"
      // leaves "Flat factor: 0.00". If a label occurs again, the later line replaces the earlier
      // value.
      const auto bracket = line.find("] ");
      if (bracket == std::string_view::npos) {
        continue;
      }
      const auto rest = line.substr(bracket + 2);
      constexpr std::string_view kNoise = "Noise floor dB:";
      constexpr std::string_view kFlat = "Flat factor:";
      if (rest.starts_with(kNoise)) {
        stats.noise_floor = parse_stat_number(rest.substr(kNoise.size()));
      } else if (rest.starts_with(kFlat)) {
        stats.flat_factor = parse_stat_number(rest.substr(kFlat.size()));
      }
    }
  }
  // ebur128 reports -70 LUFS for silence.
  if (stats.lufs && !(*stats.lufs > -69.0)) {
    stats.lufs.reset();
  }
  return stats;
}

std::vector<std::string> audio_stats_args(const InputFile& file) {
  auto args = ffmpeg_base_args(FfmpegLog::measures);
  const auto door = media_input(file);
  // These precede the input, so they act as input options and keep video, subtitle and data
  // streams out of the pass.
  args.insert(args.end(), {"-vn", "-sn", "-dn"});
  args.insert(args.end(), door.begin(), door.end());
  // The null muxer discards the decoded sound; the results come only through the log.
  args.insert(args.end(), {"-af", std::string(kAudioStatsFilter), "-f", "null", "-"});
  return args;
}

std::chrono::milliseconds audio_stats_limit(double duration) {
  double secs = 75;
  if (std::isfinite(duration) && duration > 0) {
    // A 60 second file gets 45 seconds, and from 210 seconds on the cap of 120 applies. The cap
    // also keeps the conversion to milliseconds in range for huge durations.
    secs = std::min(0.5 * duration + 15.0, 120.0);
  }
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(secs * 1000)));
}

core::Result<core::CheckedFile> file_in_project(const fs::path& project, std::string_view path) {
  std::error_code error;
  // A missing project is reported under its own path, before the file is looked at.
  if (!fs::is_directory(project, error)) {
    return std::unexpected(files::file_missing_error(project.string()));
  }
  auto file = core::open_checked_file(project, fs::path(core::trim_unicode(path)));
  // A missing file keeps its own error; every other refusal becomes the only-in-project answer.
  if (!file && file.error() == core::CheckedFileRefusal::missing) {
    return std::unexpected(files::file_missing_error(path));
  }
  if (!file) {
    return std::unexpected(core::app_error_new("invalid_request", "ใช้ได้เฉพาะไฟล์ในโปรเจกต์"));
  }
  return std::move(*file);
}

core::Result<AudioStats> measure_audio_stats(const InputFile& file, std::chrono::milliseconds limit,
                                             const core::CancelFlag& cancel) {
  auto program = TRY(ffmpeg_path());
  // The limit becomes a fixed point in time once the program is found, so preparing the run counts
  // against it.
  const auto deadline = Clock::now() + limit;
  FfmpegRun run;
  run.program = program;
  run.args = audio_stats_args(file);
  file.pass_to(run.passed_files);
  run.step = std::string(kAudioStatsStep);
  run.cancel = cancel;
  run.stdout_limit = 1024;
  run.watch = deadline_watch(deadline, "วัดเสียงของคลิปนานเกินไป จึงหยุดไว้");
  auto output = TRY(run_ffmpeg(run));
  // Only the tail of standard error is parsed, which suits these filters because they print their
  // totals when the stream ends.
  return parse_audio_stats(output.stderr_tail);
}

}  // namespace zorvik::media
