// Gemini's branch of a spoken line: one generateContent request in a prebuilt voice with the
// style prompt, passing failures retried with a growing wait (at most four requests), and the
// returned PCM or WAV turned into a mono 16-bit WAV file. Gemini gives no timing and no charge.
#pragma once

#include "aicore/ai_error.hpp"
#include "voice/voice_context.hpp"
#include "voice/voice_line.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::voice {

aicore::AiResult<SpokenAudio> gemini_speak(std::string_view key, const LineSettings& settings,
                                           const VoiceContext& context);

// The audio of a reply's inline data as a mono WAV file with its duration: WAV bytes read and
// mixed down, anything else raw 16-bit PCM of `mime_type` ("audio/L16" when none; the rate from
// its "rate=" parameter, 24000 when it gives none). A rate or channel count that is no speech's
// is an unsupported format; audio without a millisecond of sound is `decode`.
aicore::AiResult<SpokenAudio> gemini_audio_to_wav(std::string_view audio,
                                                  const std::optional<std::string>& mime_type);

// The `retryDelay` of the first entry of a failed reply's error details that gives one ("7s",
// "0.5s"), or none.
std::optional<std::chrono::milliseconds> gemini_retry_delay(std::string_view body);

}  // namespace zorvik::voice
