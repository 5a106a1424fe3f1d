// The word-timed transcript of one imported source as it is stored in `transcript.json`: the
// record and its stored form. Speech to text writes it from a real run and the developer fixtures
// from a ready file; its strict reader is speech to text's (`stt/transcript.hpp`).
#pragma once

#include "core/record.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::files {

inline constexpr std::string_view kTranscriptFileName = "transcript.json";
// The most of a transcript file that is read: hours of words, with room to spare.
inline constexpr std::uint64_t kMaxTranscriptFileBytes = 64ull * 1024 * 1024;
// The most words a transcript holds (hours of speech with its spacing entries; more than such a
// file can carry), past the ten thousand items any other list is read with.
inline constexpr std::size_t kMaxTranscriptWords = 1'000'000;

struct Word {
  std::string text;
  double start = 0;
  double end = 0;
  std::string type;  // "word", "spacing", "audio_event" or any other text, kept as given
  std::optional<std::string> speaker;

  bool operator==(const Word&) const = default;
  // text, start, end, type, speaker (null when none); read in the same way.
  static const core::record::Table& fields();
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
  // words, language (null when none), duration, text, model, chunks, prompt (left out when
  // none), in that order; times that are not finite are written as null (and not read back).
  static const core::record::Table& fields();
};

// The stored form: pretty, two-space indentation, non-ASCII as it is, no final line break.
std::string transcript_json_text(const Transcript& transcript);

}  // namespace zorvik::files
