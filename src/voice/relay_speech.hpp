// The relay's branch of a spoken line, for users of the Rorov mode: the line cut into chunks of
// at most 2,500 characters at sentence ends, each paid for with a "tts" relay ticket whose
// budget follows from its length, sent to the relay and answered as MP3; the chunks' audio
// joined and their charges summed. Thai only; no timing.
#pragma once

#include "aicore/ai_error.hpp"
#include "voice/voice_line.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::rorov {
struct RorovSession;
}  // namespace zorvik::rorov

namespace zorvik::voice {

inline constexpr std::size_t kRelayChunkChars = 2500;
inline constexpr std::uint64_t kMaxRelayChunkMc = 1'000'000;

// The trimmed model: absent, empty or "eleven_v3" is "eleven_v4_turbo"; "eleven_v4_turbo" and
// "eleven_v4" are kept; anything else is refused.
aicore::AiResult<std::string> relay_voice_model(const std::optional<std::string>& model);

// 8 to 40 bytes, each an ASCII letter or digit (the relay's voices are ElevenLabs identifiers).
bool is_relay_voice_id(std::string_view id);

// The trimmed text in chunks of at most 2,500 characters, each cut just after the last sentence
// end (else white space) of its window when one stands at position 625 or later, else hard;
// each trimmed, empty ones dropped.
std::vector<std::string> relay_text_chunks(std::string_view text);

struct ChunkBudget {
  std::uint64_t estimate_mc = 0;
  std::uint64_t budget_mc = 0;

  bool operator==(const ChunkBudget&) const = default;
};

// 490 mc a character (980 for "eleven_v4"), rounded up, at most 1,000,000; the budget a quarter
// more, rounded up, from 5,000 to 1,000,000.
ChunkBudget relay_chunk_budget(std::size_t characters, std::string_view model);

// A set `cancel` stops before the next chunk (one under way finishes: the relay's exchange
// cannot be closed midway).
aicore::AiResult<SpokenAudio> relay_speak(rorov::RorovSession& session,
                                          const LineSettings& settings,
                                          const core::CancelFlag& cancel = {});

}  // namespace zorvik::voice
