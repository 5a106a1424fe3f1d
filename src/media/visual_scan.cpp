/*
 * Measures motion and blur over a clip by running ffmpeg's filters and reading the numbers they
 * print. visual_scan_for drives the work: it brings the source's manifest up to date, answers from
 * the stored record when that still fits, and otherwise picks an input, has sample_visuals run
 * ffmpeg, and stores the result. visual_scan_filter and parse_visual_metadata belong together,
 * since the parser looks for the keys that the filter chain prints.
 */
#include "media/visual_scan.hpp"

#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/json.hpp"
#include "core/read_file.hpp"
#include "core/try.hpp"
#include "core/utf8.hpp"
#include "files/file_errors.hpp"
#include "media/analysis_source.hpp"
#include "media/decimal_text.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/preview_frames.hpp"
#include "media/source_upgrade.hpp"
#include "media/still.hpp"
#include "media/tool_location.hpp"
#include "storage/path_text.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>

namespace zorvik::media {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kVisualScanStep = "วิเคราะห์ภาพคลิป";
// 8 MiB of printed metadata, the limit handed to the runner for ffmpeg's standard output.
constexpr std::size_t kMetadataLimit = 8'388'608;
// The cache holds a few numbers per sampled frame.
constexpr std::uint64_t kMaxVisualScanFileBytes = 64 * 1024 * 1024;
// Four samples a second of the longest clip, past the ten thousand items of other lists.
constexpr std::size_t kMaxVisualSamples = 1'000'000;

// The error_code overload keeps a missing file or an unreadable folder from throwing; both count
// as not regular.
bool is_regular(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && !error;
}

core::Result<std::vector<VisualSample>> sample_visuals(const fs::path& input,
                                                       const std::optional<std::string>& sar_fix,
                                                       bool blurdetect,
                                                       std::chrono::milliseconds limit,
                                                       const core::CancelFlag& cancel) {
  auto program = TRY(ffmpeg_path());
  // The clock starts here, so every call of this function gets the full limit for its own ffmpeg
  // run.
  const auto deadline = Clock::now() + limit;
  FfmpegRun run;
  run.program = program;
  run.args = ffmpeg_base_args();
  const auto door = media_input(input);
  // Sound, subtitles and data streams are switched off ahead of the input arguments, as the scan
  // needs the picture alone.
  run.args.insert(run.args.end(), {"-an", "-sn", "-dn"});
  run.args.insert(run.args.end(), door.begin(), door.end());
  // The null format discards the decoded frames. What reaches standard output is the text of the
  // metadata filter, which is what gets parsed below.
  run.args.insert(run.args.end(),
                  {"-vf", visual_scan_filter(sar_fix, blurdetect), "-f", "null", "-"});
  run.step = std::string(kVisualScanStep);
  run.cancel = cancel;
  run.stdout_limit = kMetadataLimit;
  run.watch = deadline_watch(deadline, "วิเคราะห์ภาพคลิปนานเกินไป จึงหยุดไว้");
  auto output = TRY(run_ffmpeg(run));
  return parse_visual_metadata(core::utf8_lossy(output.stdout_bytes));
}

}  // namespace

const core::record::Table& VisualSample::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&VisualSample::t>("t"),
      record::required<&VisualSample::motion>("motion"),
      record::optional<&VisualSample::blur>("blur", record::Empty::omit),
  };
  static constexpr record::Table kTable{"VisualSample", kFields};
  return kTable;
}

const core::record::Table& VisualScan::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::required<&VisualScan::version>("version"),
      record::required<&VisualScan::hash>("hash"),
      record::required<&VisualScan::duration_sec>("durationSec"),
      record::required<&VisualScan::input>("input"),
      record::required<&VisualScan::samples>("samples").up_to(kMaxVisualSamples),
  };
  static constexpr record::Table kTable{"VisualScan", kFields};
  return kTable;
}

// Text that is not JSON and JSON that does not fit the record's table both give none, which the
// caller treats like a missing cache and scans again.
std::optional<VisualScan> parse_visual_scan(std::string_view text) {
  const auto parsed = core::parse_json(text);
  if (!parsed) {
    return std::nullopt;
  }
  auto scan = core::record::read<VisualScan>(*parsed);
  if (!scan) {
    return std::nullopt;
  }
  return std::move(*scan);
}

// Works line by line with one open sample, the last in the list. For example "frame:8 pts:8
// pts_time:2" opens a sample at 2 seconds, and a following "lavfi.signalstats.YDIF=3.5" sets its
// motion to 3.5. Motion stays 0 and blur stays none when no such line follows.
std::vector<VisualSample> parse_visual_metadata(std::string_view text) {
  std::vector<VisualSample> samples;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find('\n', at);
    const auto line =
        core::trim_ascii_space(text.substr(at, end == std::string_view::npos ? end : end - at));
    // Moves past the line break before the line is looked at, so every continue below still
    // advances. A last line without a break ends the loop.
    at = end == std::string_view::npos ? text.size() : end + 1;
    if (line.starts_with("frame:")) {
      std::size_t word_at = 0;
      while (word_at < line.size()) {
        const auto word_end = line.find_first_of(" \t", word_at);
        const auto word =
            line.substr(word_at, word_end == std::string_view::npos ? std::string_view::npos
                                                                    : word_end - word_at);
        if (word.starts_with("pts_time:")) {
          if (const auto t = parse_decimal_f64(word.substr(9))) {
            samples.push_back(VisualSample{*t, 0, std::nullopt});
          }
          // The time is all that is wanted from a frame line, so the words after it are not looked
          // at.
          break;
        }
        if (word_end == std::string_view::npos) {
          break;
        }
        word_at = line.find_first_not_of(" \t", word_end);
        if (word_at == std::string_view::npos) {
          break;
        }
      }
      continue;
    }
    const auto equals = line.find('=');
    // Lines without "=" are not values, and a value before the first sample has nowhere to go;
    // back() on an empty list would be undefined.
    if (equals == std::string_view::npos || samples.empty()) {
      continue;
    }
    const auto key = core::trim_ascii_space(line.substr(0, equals));
    const auto value = parse_decimal_f64(core::trim_ascii_space(line.substr(equals + 1)));
    if (!value) {
      continue;
    }
    if (key == "lavfi.blur") {
      samples.back().blur = *value;
    } else if (key == "lavfi.signalstats.YDIF") {
      samples.back().motion = *value;
    }
  }
  return samples;
}

std::string visual_scan_filter(const std::optional<std::string>& sar_fix, bool blurdetect) {
  // The rate is cut first, so the later filters handle four frames a second. It also sets what
  // motion means: signalstats compares neighbouring frames of this thinned stream, a quarter of a
  // second apart.
  std::string filter = "fps=4,";
  if (sar_fix) {
    filter += *sar_fix + ",";
  }
  // A width of 160 with a height that keeps the proportions, rounded to an even number. The sar
  // fix has to come before this, while the picture still has its full size.
  filter += "scale=160:-2,signalstats";
  if (blurdetect) {
    filter += ",blurdetect=block_width=16:block_height=16";
  }
  // Comes last because it prints what the filters before it have attached to the frame; "-" sends
  // that to standard output.
  filter += ",metadata=print:file=-";
  return filter;
}

std::chrono::milliseconds visual_scan_limit(double duration) {
  double secs = 120;
  if (std::isfinite(duration) && duration > 0) {
    // A 60 second clip gets 120 seconds and a 10 second clip 45. From 180 seconds on the cap of
    // 300 holds.
    secs = std::min(1.5 * duration + 30.0, 300.0);
  }
  return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(secs * 1000)));
}

core::Result<VisualScan> visual_scan_for(const fs::path& project, std::string_view hash,
                                         const core::CancelFlag& cancel,
                                         std::optional<std::chrono::milliseconds> limit) {
  auto folder = TRY(analysis_source_folder(project, hash));
  auto upgraded = TRY(upgrade_source_manifest(folder, cancel));
  if (!upgraded) {
    return std::unexpected(files::file_missing_error(storage::path_text(folder)));
  }
  const Manifest& manifest = upgraded->manifest;
  const fs::path cache = folder / kVisualScanFile;
  if (const auto text = core::read_file(cache, kMaxVisualScanFileBytes)) {
    // The record must carry this version and this hash. It is checked before any media file is
    // looked for, so a stored scan still answers when the input is gone.
    if (auto cached = parse_visual_scan(*text);
        cached && cached->version == 1 && cached->hash == hash) {
      return std::move(*cached);
    }
  }
  fs::path input = folder / "proxy.mp4";
  std::string label = "proxy";
  std::optional<std::string> sar_fix;
  if (!is_regular(input)) {
    input = source_input_path(folder, manifest);
    label = "source";
    if (!is_regular(input)) {
      return std::unexpected(files::file_missing_error(manifest.original_path));
    }
    // Set for the imported file or its still, and left empty for the proxy.
    sar_fix = sar_fix_filter(manifest.info);
  }
  const auto pass_limit = limit.value_or(visual_scan_limit(manifest.info.duration));
  auto samples = sample_visuals(input, sar_fix, true, pass_limit, cancel);
  // Only a failed ffmpeg run is tried again; a cancelled scan or another error goes straight back
  // to the caller. The second run has the whole limit again, so a 60 second clip may take up to
  // 240 seconds in all.
  if (!samples && std::strcmp(samples.error().code, "ffmpeg_failed") == 0) {
    // An ffmpeg built without blurdetect still measures motion.
    samples = sample_visuals(input, sar_fix, false, pass_limit, cancel);
  }
  auto sampled = TRY(samples);
  // The 1 is the version the cache check above compares with; the two must change together, or no
  // stored record would be accepted.
  VisualScan scan{1, std::string(hash), manifest.info.duration, label, std::move(sampled)};
  // A record that cannot be stored is still the answer; the next call scans again.
  (void)core::write_file_replace(cache, core::record::write(scan).dump());
  return scan;
}

}  // namespace zorvik::media
