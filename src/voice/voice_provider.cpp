/*
 * Picks the speech provider for a voice command and fetches the key it needs.
 * `resolve_voice_provider` first parses the argument, then takes the Gemini branch or lets the
 * saved AI settings choose between the relay and ElevenLabs; a failure at a step ends the chain
 * with an `AiError`. The remaining functions check a voice identifier, build API addresses and the
 * cache path, and send ElevenLabs requests. Nothing is kept between calls, so a changed key or
 * mode counts from the next command on.
 */
#include "voice/voice_provider.hpp"

#include "aicore/ai_settings.hpp"
#include "aicore/ai_settings_file.hpp"
#include "aicore/provider_facts.hpp"
#include "aicore/provider_key.hpp"
#include "core/app_error.hpp"
#include "core/data_folder.hpp"
#include "voice/voice_texts.hpp"

#include <utility>

namespace zorvik::voice {

using Type = aicore::AiErrorKind::Type;

std::string_view voice_provider_name(VoiceProvider provider) {
  switch (provider) {
    case VoiceProvider::elevenlabs:
      return kElevenLabsName;
    case VoiceProvider::gemini:
      return kGeminiName;
    case VoiceProvider::relay:
      return kRorovName;
  }
  // Reached only for a value outside the enumerators, such as 0, since they start at 1.
  return kElevenLabsName;
}

aicore::AiResult<VoiceProvider> parse_voice_provider(const std::optional<std::string>& text) {
  // Absent and blank text both become an empty word, so "  " selects ElevenLabs. The comparison is
  // case-sensitive: " gemini " matches, "Gemini" is refused.
  const std::string word = text ? core::trim_unicode(*text) : std::string();
  if (word.empty() || word == "elevenlabs") {
    return VoiceProvider::elevenlabs;
  }
  if (word == "gemini") {
    return VoiceProvider::gemini;
  }
  return std::unexpected(invalid_request_error(texts::kUnknownProvider));
}

aicore::AiResult<std::string> require_elevenlabs_key() {
  auto key = aicore::read_provider_key(aicore::KeyProvider::elevenlabs);
  if (!key) {
    return std::unexpected(aicore::ai_error(std::move(key.error()), kElevenLabsName));
  }
  return std::move(*key);
}

aicore::AiResult<ResolvedVoiceProvider> resolve_voice_provider(
    const std::optional<std::string>& text) {
  const auto parsed = parse_voice_provider(text);
  if (!parsed) {
    return std::unexpected(parsed.error());
  }
  // Gemini is settled before the settings are loaded, so a settings file that cannot be read does
  // not stop it.
  if (*parsed == VoiceProvider::gemini) {
    auto key = aicore::read_provider_key(aicore::KeyProvider::gemini);
    if (!key) {
      return std::unexpected(gemini_tts_error(std::move(key.error())));
    }
    return ResolvedVoiceProvider{VoiceProvider::gemini, std::move(*key)};
  }
  const auto settings = aicore::load_ai_settings_for_app();
  if (!settings) {
    return std::unexpected(internal_error(settings.error()));
  }
  // The relay returns before any key is read; its empty `key` is normal and not an error.
  if (settings->mode == aicore::AiMode::rorov) {
    return ResolvedVoiceProvider{VoiceProvider::relay, {}};
  }
  auto key = require_elevenlabs_key();
  if (!key) {
    return std::unexpected(std::move(key.error()));
  }
  return ResolvedVoiceProvider{VoiceProvider::elevenlabs, std::move(*key)};
}

// "/", "." and "%" are outside the set, so an accepted identifier stays one segment in an address
// or a path.
bool is_voice_id(std::string_view id) {
  if (id.empty() || id.size() > 64) {
    return false;
  }
  for (const char c : id) {
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                         (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!allowed) {
      return false;
    }
  }
  return true;
}

aicore::AiResult<void> check_voice_id(std::string_view id) {
  if (!is_voice_id(id)) {
    return std::unexpected(invalid_request_error(texts::kBadVoiceId));
  }
  return {};
}

aicore::AiResult<std::filesystem::path> voice_cache_dir() {
  const auto cache = core::app_cache_folder();
  if (!cache) {
    return std::unexpected(internal_error(std::string(texts::kNoCacheFolder)));
  }
  return *cache / "voice";
}

// The two parts are joined as they are; no slash is added between them.
std::string elevenlabs_url(std::string_view path) {
  return std::string(aicore::provider_facts(aicore::KeyProvider::elevenlabs).base_address) +
         std::string(path);
}

std::string gemini_url(std::string_view path) {
  return std::string(aicore::provider_facts(aicore::KeyProvider::gemini).base_address) +
         std::string(path);
}

aicore::AiKindResult<aicore::HttpReply> voice_provider_send(aicore::ProviderRequest request,
                                                            core::CancelFlag cancel) {
  auto reply = aicore::ai_http_send(std::move(request), std::move(cancel));
  if (!reply) {
    return std::unexpected(std::move(reply.error()));
  }
  // Redirects count as failures too: 204 passes, 302 becomes an error kind.
  if (reply->status < 200 || reply->status > 299) {
    return std::unexpected(elevenlabs_reply_error(reply->status, reply->body));
  }
  return std::move(*reply);
}

}  // namespace zorvik::voice
