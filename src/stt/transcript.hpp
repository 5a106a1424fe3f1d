// The word-timed transcript of one imported source: the record (its table is its JSON form, the
// same in `transcript.json` and in the transcription command's reply), which lives in
// `files/transcript.hpp` since the developer fixtures write it too, and its strict reader.
#pragma once

#include "files/transcript.hpp"

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zorvik::stt {

using files::kTranscriptFileName;
using files::Transcript;
using files::transcript_json_text;
using files::Word;

// Seconds rounded to the millisecond, as the readers of engine output store word times.
double round_ms(double seconds);

// The record from a whole JSON text, or none: required keys, no key given twice, nothing after
// the value; unknown keys skipped; `chunks` a non-negative integer.
std::optional<Transcript> parse_transcript(std::string_view text);

// `transcript.json` of the source folder, or none when missing, unreadable or malformed.
std::optional<Transcript> read_transcript(const std::filesystem::path& source_folder);

// The whole file, or the system's error when it cannot be read (for the engine's output and the
// audio pieces, whose failures are reported with that error's text).
std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path);

// The whole file, or none when it cannot be read (for the transcript files, which are small).
std::optional<std::string> read_small_file(const std::filesystem::path& path);

}  // namespace zorvik::stt
