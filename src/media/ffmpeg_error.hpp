// How failures of ffmpeg and ffprobe read to the user: a Thai sentence naming the likely cause
// and a hint, picked from ffmpeg's English standard error by a fixed table of causes, with the
// English text kept as the error's detail for support. Every ffmpeg-related wording lives here.
#pragma once

#include "core/app_error.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::media {

// One matched cause: the Thai message (with the codec name filled in), its reason code and hint.
struct ClassifiedFailure {
  std::string message;
  const char* reason = nullptr;
  const char* hint = nullptr;

  bool operator==(const ClassifiedFailure&) const;
};

// The first cause of the table whose patterns occur in the lower-cased text, or nothing.
std::optional<ClassifiedFailure> classify_ffmpeg_stderr(std::string_view stderr_text);

// The last 25 non-blank lines (trailing white space removed, the logging object's memory address
// left out of "[name @ 0x...]"), at most their last 4000 characters.
std::string stderr_detail(std::string_view stderr_text);

// Sets `hint` and `reason` from the match.
core::AppError apply_cause(core::AppError error, const ClassifiedFailure& cause);

// `ffmpeg_failed` for a pass named `step` that ended with an error.
core::AppError ffmpeg_failed_error(std::string_view step, std::string_view stderr_text);

// `probe_failed` for the file `path_text`.
core::AppError probe_failed_error(std::string_view path_text, std::string_view stderr_text);

// `ffmpeg_missing` naming a tool ("ffmpeg", "ffprobe") or the full path of a program that did not
// start; `os_error_text`, when not blank, becomes the detail.
core::AppError ffmpeg_missing_error(std::string_view program, std::string_view os_error_text = {});

// `ffmpeg_failed` with reason "stalled": no progress for longer than `limit_secs`.
core::AppError ffmpeg_stalled_error(std::uint64_t limit_secs, std::string_view step);

}  // namespace zorvik::media
