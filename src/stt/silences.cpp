/*
 * Runs ffmpeg's silence detector over an audio file and turns its log into time spans.
 * `detect_silences` builds the command and passes the kept stderr text to `parse_silence_lines`,
 * which pairs each start line with the end line after it. Any ffmpeg failure gives an empty list,
 * which callers cannot tell from audio without silences.
 */
#include "stt/silences.hpp"

#include "core/number_text.hpp"

#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"

#include <cmath>
#include <optional>

namespace zorvik::stt {
namespace {

constexpr std::size_t kSilenceStderrKeep = 16 * 1024 * 1024;

// The first white-space-separated word after `label`, as a number.
std::optional<double> number_after(std::string_view line, std::size_t label_end) {
  std::string_view rest = line.substr(label_end);
  const auto begin = rest.find_first_not_of(" \t\r");
  if (begin == std::string_view::npos) {
    return std::nullopt;
  }
  // From `silence_end: 7.5 | silence_duration: 1.2` this takes `7.5`; the rest of the line is
  // ignored.
  rest.remove_prefix(begin);
  return core::parse_whole_double(rest.substr(0, rest.find_first_of(" \t\r")));
}

}  // namespace

std::vector<SilenceSpan> parse_silence_lines(std::string_view stderr_text) {
  std::vector<SilenceSpan> out;
  bool has_pending = false;
  double pending = 0;
  constexpr std::string_view kStart = "silence_start:";
  constexpr std::string_view kEnd = "silence_end:";
  while (!stderr_text.empty()) {
    const auto newline = stderr_text.find('\n');
    const std::string_view line = stderr_text.substr(0, newline);
    stderr_text.remove_prefix(newline == std::string_view::npos ? stderr_text.size() : newline + 1);
    if (const auto at = line.find(kStart); at != std::string_view::npos) {
      const auto start = number_after(line, at + kStart.size());
      // A start that cannot be read also discards an earlier one, so the next end is not paired
      // with a stale time.
      has_pending = start.has_value();
      pending = start.value_or(0);
    } else if (const auto end_at = line.find(kEnd); end_at != std::string_view::npos) {
      const auto end = number_after(line, end_at + kEnd.size());
      if (has_pending && end) {
        // A start of -0.02 becomes 0. A silence with no end line is left out.
        out.push_back({std::isnan(pending) || pending < 0 ? 0.0 : pending, *end});
      }
      has_pending = false;
    }
  }
  return out;
}

std::vector<SilenceSpan> detect_silences(const std::filesystem::path& audio,
                                         const core::CancelFlag& cancel) {
  media::FfmpegRun run;
  run.args = media::ffmpeg_base_args(media::FfmpegLog::measures);
  const auto door = media::media_input(audio);
  run.args.insert(run.args.end(), door.begin(), door.end());
  // Reports stretches below -35 dB that last at least 0.4 seconds; the null output means no file
  // is written.
  run.args.insert(run.args.end(), {"-af", "silencedetect=noise=-35dB:d=0.4", "-f", "null", "-"});
  run.step = "หาช่วงเงียบ";
  run.cancel = cancel;
  run.progress = true;
  // The spans are read from stderr, so log text beyond this limit would cost silences.
  run.stderr_keep = kSilenceStderrKeep;
  auto output = media::run_ffmpeg(run);
  if (!output) {
    return {};
  }
  return parse_silence_lines(output->stderr_tail);
}

}  // namespace zorvik::stt
