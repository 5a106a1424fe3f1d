// Instant voice cloning and deletion on the user's own ElevenLabs account. Each recorded sample
// is checked, converted to mono MP3 (44.1 kHz, 192 kbit/s) by ffmpeg in the voice cache's
// `clone` folder under a name no other run shares, and uploaded in one multipart request; the
// provider's refusals become texts that say what to do. Both forget the voice list cache.
#pragma once

#include "aicore/ai_error.hpp"
#include "core/http.hpp"
#include "voice/voice_catalogue.hpp"
#include "voice/voice_context.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core::record {
struct Table;
}  // namespace zorvik::core::record

namespace zorvik::voice {

inline constexpr std::size_t kMaxCloneSamples = 10;
inline constexpr std::size_t kMaxCloneNameChars = 60;
inline constexpr std::uint64_t kMaxCloneBytes = 41'943'040;  // 40 MiB decoded, estimated
inline constexpr std::size_t kMinSampleBytes = 4'096;

struct CloneSample {
  std::string audio_base64;
  std::string ext;  // with or without a leading dot, any case

  static const core::record::Table& fields();
};

// The extension a sample is stored under ("webm", "ogg", "m4a", "wav", "mp3"), or none for an
// extension cloning does not take.
std::optional<std::string_view> clone_sample_extension(std::string_view ext);

// The voice-add form's text parts in the order the service reads them (the trimmed name, noise
// removal, the description, the labels); the samples' MP3 parts follow them.
core::http::MultipartBody clone_form_fields(std::string_view name);

// The sample part at `index` (from 0): "take-<index + 1>.mp3", audio/mpeg.
core::http::MultipartPart clone_sample_part(std::size_t index, std::string mp3);

aicore::AiResult<Voice> voice_clone(std::string_view name, const std::vector<CloneSample>& samples,
                                    const VoiceContext& context);

// Deletes a voice of the account; one already gone counts as deleted.
aicore::AiResult<void> voice_delete(std::string_view voice_id);

}  // namespace zorvik::voice
