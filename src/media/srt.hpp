// SubRip (.srt) captions: the text of a list of cues and the plain file write used by the
// caption command and by the editor exports.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"

#include <filesystem>
#include <span>
#include <string>
#include <system_error>

namespace zorvik::media {

struct SrtCue {
  double start = 0;  // seconds on the timeline
  double end = 0;
  std::string text;  // lines separated by line feeds

  // {start, end, text}, all required, other keys ignored.
  static const core::record::Table& fields();
};

// Finite times, start before end, and a text that is not blank.
bool srt_cue_usable(const SrtCue& cue);

// HH:MM:SS,mmm; negative and non-finite times are 0, hours take as many digits as they need.
std::string srt_time(double seconds);

// The usable cues sorted by start (stable), numbered from 1, each line ended by CR LF, each
// block followed by an empty line. No usable cue gives the empty text.
std::string build_srt(std::span<const SrtCue> cues);

// The caption command writes only where the user chose: a path a save dialog of this run returned
// (compared absolute and lexically normal). Anything else is `invalid_request` with this text,
// and nothing is written.
inline constexpr std::string_view kSrtNotPickedText = "บันทึกไฟล์ซับไตเติลได้เฉพาะที่ที่เลือกในหน้าต่างบันทึก";
core::Status check_srt_picked(const std::filesystem::path& path);

// Writes `text` as the whole content of `path` through core's writer (a sibling file renamed over
// it). The folder must exist: none is created.
std::error_code write_srt_file(const std::filesystem::path& path, std::string_view text);

}  // namespace zorvik::media
