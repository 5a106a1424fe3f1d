/*
 * Turns transcript text into a Transcript through a strict JSON parse and then the record's table.
 * Each failing step gives none, so callers cannot tell a missing file from a malformed one.
 */
#include "stt/transcript.hpp"

#include "core/json.hpp"
#include "core/read_file.hpp"

#include <cmath>

namespace zorvik::stt {

// Halves go away from zero; 1.2346 becomes 1.235.
double round_ms(double seconds) {
  return std::round(seconds * 1000.0) / 1000.0;
}

std::optional<Transcript> parse_transcript(std::string_view text) {
  auto parsed = core::parse_json(text, {.refuse_duplicate_keys = true, .refuse_bom = true});
  if (!parsed) {
    return std::nullopt;
  }
  auto transcript = core::record::read<Transcript>(*parsed);
  if (!transcript) {
    return std::nullopt;
  }
  return std::move(*transcript);
}

std::optional<Transcript> read_transcript(const std::filesystem::path& source_folder) {
  const auto bytes = core::read_file(source_folder / kTranscriptFileName, kMaxTranscriptFileBytes);
  if (!bytes) {
    return std::nullopt;
  }
  return parse_transcript(*bytes);
}

}  // namespace zorvik::stt
