// Two-pass loudness normalisation to -14 LUFS, -1 dBTP, LRA 11: the measuring filter, the
// reading of ffmpeg's report from its standard error, and the filter that applies the result.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::render {

// The five values of ffmpeg's report, each exactly as ffmpeg wrote it.
struct LoudnormMeasure {
  std::string input_i;
  std::string input_tp;
  std::string input_lra;
  std::string input_thresh;
  std::string target_offset;

  bool operator==(const LoudnormMeasure&) const = default;
};

// "loudnorm=I=-14:TP=-1:LRA=11:print_format=json".
std::string loudnorm_measure_filter();

// The last JSON object of `stderr_text` (from its last "{" to the last "}" after it); none when
// there is none, it does not parse, or any of the five values is missing or not a number
// written as a string.
std::optional<LoudnormMeasure> parse_loudnorm_json(std::string_view stderr_text);

// The second pass with the measured values (linear), or the single-pass filter without them;
// both end in "aresample=48000" since loudnorm resamples internally.
std::string loudnorm_apply_filter(const std::optional<LoudnormMeasure>& measure);

}  // namespace zorvik::render
