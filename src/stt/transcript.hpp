// The word-timed transcript of one imported source: the record, its JSON form (the same in
// `transcript.json` and in the transcription command's reply) and its strict reader.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zorvik::stt {

inline constexpr std::string_view kTranscriptFileName = "transcript.json";

struct Word {
  std::string text;
  double start = 0;
  double end = 0;
  std::string type;  // "word", "spacing", "audio_event" or any other text, kept as given
  std::optional<std::string> speaker;

  bool operator==(const Word&) const = default;
};

struct Transcript {
  std::vector<Word> words;
  std::optional<std::string> language;
  double duration = 0;
  std::string text;
  std::string model;
  std::uint64_t chunks = 0;
  std::optional<std::string> prompt;

  bool operator==(const Transcript&) const = default;
};

// Seconds rounded to the millisecond, as the readers of engine output store word times.
double round_ms(double seconds);

// words, language, duration, text, model, chunks, prompt? in that order; each word text, start,
// end, type, speaker. Times that are not finite are written as null.
nlohmann::ordered_json to_json(const Transcript& transcript);

// The stored form: pretty, two-space indentation, non-ASCII as it is, no final line break.
std::string transcript_json_text(const Transcript& transcript);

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
