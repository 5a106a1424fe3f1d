// The voices the picker offers: Gemini's 30 prebuilt voices and the relay's curated ElevenLabs
// voices (both built in), or the voices of the user's own ElevenLabs account, fetched page by
// page and kept for a day in `voices.json` in the voice cache folder, tied to the key they were
// fetched with.
#pragma once

#include "aicore/ai_error.hpp"
#include "voice/voice_context.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core::record {
struct Table;
}  // namespace zorvik::core::record

namespace zorvik::voice {

inline constexpr std::uint64_t kVoiceCacheSecs = 86'400;
inline constexpr int kMaxVoicePages = 5;

// One voice of the picker; all nine members are always written, an absent one as null. Read
// from the object or from the list of the nine values; `id`, `name` and `thaiVerified` required.
struct Voice {
  std::string id;
  std::string name;
  std::optional<std::string> gender;
  std::optional<std::string> age;
  std::optional<std::string> accent;
  // "gemini", "rorov", the account's category ("premade", "cloned", "professional"…)
  std::optional<std::string> category;
  std::optional<std::string> preview_url;
  bool thai_verified = false;
  std::optional<std::string> description;  // Thai, for the Gemini voices

  bool operator==(const Voice&) const = default;
  static const core::record::Table& fields();
};

// `voices.json`: when the list was fetched, the list, and the SHA-256 (lower-case hexadecimal)
// of the ElevenLabs key it was fetched with.
struct VoiceCache {
  std::uint64_t fetched_at = 0;
  std::vector<Voice> voices;
  std::optional<std::string> key_sha256;

  static const core::record::Table& fields();
};

std::vector<Voice> gemini_voice_list();
std::vector<Voice> curated_voice_list();

// Thai-verified voices first, then by the fully lower-cased names, byte by byte; stable.
void sort_voices(std::vector<Voice>& voices);

// One element of an ElevenLabs voices page, or none when its `voice_id` is missing or fails the
// voice-identifier rule (`is_voice_id`). Its texts are cut to 100 characters; a `preview_url`
// that is not an https address with a host is left out.
std::optional<Voice> voice_from_api(const nlohmann::json& value);

// The cached voices when the file reads, was written with the same key, is younger than a day
// (a time in the future counting as now) and holds at least one voice.
std::optional<std::vector<Voice>> read_voice_cache(const std::filesystem::path& file,
                                                   std::uint64_t now_secs,
                                                   std::string_view key_sha256);

// Removes `voices.json`; every failure is ignored.
void forget_voice_cache();

// The `voice_list` command: Gemini's voices for "gemini", otherwise what the AI settings say
// (the curated relay voices in the Rorov mode, else the account's voices).
aicore::AiResult<std::vector<Voice>> voice_list(const std::optional<std::string>& provider,
                                                bool refresh, const VoiceContext& context);

}  // namespace zorvik::voice
