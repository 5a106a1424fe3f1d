// Hands a voice file to the page, which cannot open local files itself: only MP3 and WAV files of
// at most 50 MiB, lying anywhere in the voice cache folder (previews) or directly in the `voice`
// folder of a project in the projects root (voice-over lines). The path is resolved once and the
// file read through the descriptor that passed the checks.
#pragma once

#include "aicore/ai_error.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik::voice {

inline constexpr std::uint64_t kMaxVoiceAudioBytes = 52'428'800;

// The file's bytes in standard base64.
aicore::AiResult<std::string> voice_read_audio(std::string_view path);

}  // namespace zorvik::voice
