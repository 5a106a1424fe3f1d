// What every voice command settles first: which speech provider serves it and with which key,
// whether the voice identifier it was given is well formed, where the voice cache lives and how an
// ElevenLabs request is sent. Audio that arrives as text is read with core::base64_decode_lenient.
#pragma once

#include "aicore/ai_error.hpp"
#include "aicore/provider_http.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::voice {

enum class VoiceProvider : std::uint8_t {
  elevenlabs = 1,  // the user's own account, key `key.elevenlabs`; MP3
  gemini,          // the user's own key `key.gemini`; 16-bit PCM wrapped as WAV
  relay,           // the maker's relay (no key of the user's, a signed-in account); MP3
};

// The name the provider's errors show: "ElevenLabs", "Gemini" or "Rorov AI".
std::string_view voice_provider_name(VoiceProvider provider);

// The provider with its key (trimmed, never empty) for ElevenLabs and Gemini, none for the relay.
// The key lives only as long as the command that read it.
struct ResolvedVoiceProvider {
  VoiceProvider provider = VoiceProvider::relay;
  std::string key;
};

// The `provider` argument, trimmed: absent, empty or exactly "elevenlabs" is ElevenLabs, exactly
// "gemini" is Gemini; anything else is refused. The relay is never named here.
aicore::AiResult<VoiceProvider> parse_voice_provider(const std::optional<std::string>& text);

// "gemini" always asks for the Gemini key. Otherwise the AI settings decide: their `rorov` mode
// (also when no settings are saved) is the relay, any other mode ElevenLabs with the user's key.
aicore::AiResult<ResolvedVoiceProvider> resolve_voice_provider(
    const std::optional<std::string>& text);

// The ElevenLabs key whatever the mode (cloning and deletion use the user's own account).
aicore::AiResult<std::string> require_elevenlabs_key();

// 1 to 64 bytes, each an ASCII letter, a digit, "-" or "_".
bool is_voice_id(std::string_view id);
aicore::AiResult<void> check_voice_id(std::string_view id);

// The folder `voice` in the application's cache folder (the voice list cache, previews and the
// clone samples). Not created here.
aicore::AiResult<std::filesystem::path> voice_cache_dir();

// The providers' API addresses: the base from the providers' table followed by `path`.
std::string elevenlabs_url(std::string_view path);
std::string gemini_url(std::string_view path);

// Sends an ElevenLabs request on the providers' client; a 2xx reply, else the failure's kind
// (`elevenlabs_reply_error` for a status outside 200..299).
aicore::AiKindResult<aicore::HttpReply> voice_provider_send(aicore::ProviderRequest request,
                                                            core::CancelFlag cancel = {});

}  // namespace zorvik::voice
