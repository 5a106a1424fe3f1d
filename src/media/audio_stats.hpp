// The sound of one media file inside a project measured in a single ffmpeg pass: integrated
// loudness and true peak (ebur128), noise floor and flat factor (astats). Nothing is stored;
// the front end grades a finished video by it.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/checked_file.hpp"
#include "core/record.hpp"
#include "media/ffmpeg_input.hpp"

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::media {

struct AudioStats {
  std::optional<double> lufs;
  std::optional<double> true_peak;
  std::optional<double> noise_floor;
  std::optional<double> flat_factor;

  bool operator==(const AudioStats&) const = default;
  // {lufs, truePeak, noiseFloor, flatFactor}, null where there is no value.
  static const core::record::Table& fields();
};

// The first word of the trimmed text as a finite number, else nothing.
std::optional<double> parse_stat_number(std::string_view text);

// The values ffmpeg's standard error states: "I:" of the ebur128 summary's integrated block
// (kept only above -69 LUFS), "Peak:" of its true-peak block, and the astats overall lines.
AudioStats parse_audio_stats(std::string_view stderr_text);

// The pass's arguments after the program, for the file `file`.
std::vector<std::string> audio_stats_args(const InputFile& file);

// min(0.5 × duration + 15, 120) seconds; 75 when the duration is not finite and above 0.
std::chrono::milliseconds audio_stats_limit(double duration);

// The file named by `path` (trimmed) must be a regular file inside `project` (canonical); it is
// opened once there (`core::open_checked_file`), and the pass reads that descriptor. `not_found`
// naming `path` as sent; `invalid_request` "ใช้ได้เฉพาะไฟล์ในโปรเจกต์".
core::Result<core::CheckedFile> file_in_project(const std::filesystem::path& project,
                                                std::string_view path);

// One measuring pass of `file` under `limit`: `timeout` "วัดเสียงของคลิปนานเกินไป จึงหยุดไว้",
// or the runner's failures.
core::Result<AudioStats> measure_audio_stats(const InputFile& file, std::chrono::milliseconds limit,
                                             const core::CancelFlag& cancel);

}  // namespace zorvik::media
