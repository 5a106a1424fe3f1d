// Silent stretches of an audio file, from ffmpeg's silencedetect filter. A hint only: any
// failure, cancellation included, gives an empty list.
#pragma once

#include "core/cancel.hpp"

#include <filesystem>
#include <string_view>
#include <vector>

namespace zorvik::stt {

struct SilenceSpan {
  double start = 0;  // never below 0
  double end = 0;

  bool operator==(const SilenceSpan&) const = default;
};

std::vector<SilenceSpan> detect_silences(const std::filesystem::path& audio,
                                         const core::CancelFlag& cancel);

// The spans named by the filter's "silence_start:" and "silence_end:" lines.
std::vector<SilenceSpan> parse_silence_lines(std::string_view stderr_text);

}  // namespace zorvik::stt
