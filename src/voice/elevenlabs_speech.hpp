// ElevenLabs' branch of a spoken line: one text-to-speech request that also asks for the
// characters' timestamps, with the user's key. MP3 at 128 kbit/s, its duration from its length,
// and the timing when the reply's three lists are whole. No retries.
#pragma once

#include "aicore/ai_error.hpp"
#include "voice/voice_line.hpp"

#include <string_view>

namespace zorvik::voice {

// A set `cancel` closes the request at once and answers `cancelled`.
aicore::AiResult<SpokenAudio> elevenlabs_speak(std::string_view key, const LineSettings& settings,
                                               const core::CancelFlag& cancel = {});

}  // namespace zorvik::voice
