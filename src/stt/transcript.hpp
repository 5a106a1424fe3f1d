// The word-timed transcript of one imported source: the record (its table is its JSON form, the
// same in `transcript.json` and in the transcription command's reply), which lives in
// `files/transcript.hpp` since the developer fixtures write it too, and its strict reader.
#pragma once

#include "files/transcript.hpp"

#include <filesystem>
#include <optional>
#include <string_view>

namespace zorvik::stt {

using files::kMaxTranscriptFileBytes;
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

}  // namespace zorvik::stt
