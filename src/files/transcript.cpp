#include "files/transcript.hpp"

#include "core/json.hpp"

#include <cmath>

namespace zorvik::files {
namespace {

using nlohmann::ordered_json;

ordered_json time_value(double seconds) {
  if (!std::isfinite(seconds)) {
    return nullptr;
  }
  return seconds;
}

}  // namespace

nlohmann::ordered_json to_json(const Transcript& transcript) {
  auto words = ordered_json::array();
  for (const auto& word : transcript.words) {
    ordered_json item;
    item["text"] = word.text;
    item["start"] = time_value(word.start);
    item["end"] = time_value(word.end);
    item["type"] = word.type;
    item["speaker"] = core::value_or_null(word.speaker);
    words.push_back(std::move(item));
  }
  ordered_json out;
  out["words"] = std::move(words);
  out["language"] = core::value_or_null(transcript.language);
  out["duration"] = time_value(transcript.duration);
  out["text"] = transcript.text;
  out["model"] = transcript.model;
  out["chunks"] = transcript.chunks;
  if (transcript.prompt) {
    out["prompt"] = *transcript.prompt;
  }
  return out;
}

std::string transcript_json_text(const Transcript& transcript) {
  return to_json(transcript).dump(2, ' ', false, ordered_json::error_handler_t::replace);
}

}  // namespace zorvik::files
