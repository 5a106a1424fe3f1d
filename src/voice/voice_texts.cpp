#include "voice/voice_texts.hpp"

#include "core/ascii_text.hpp"

#include <fmt/format.h>

namespace zorvik::voice {

using Type = ai::AiErrorKind::Type;

ai::AiError invalid_request_error(std::string_view message) {
  return ai::ai_error(ai::invalid_request_kind(message), kElevenLabsName);
}

ai::AiError internal_error(std::string detail) {
  return ai::ai_error(ai::AiErrorKind::internal(std::move(detail)), kElevenLabsName);
}

ai::AiError cancelled_voice_error() {
  return ai::ai_error(ai::AiErrorKind::of(ai::AiErrorKind::Type::cancelled), kElevenLabsName);
}

ai::AiError audio_write_error(std::string_view os_text) {
  return internal_error(fmt::format(texts::kWriteAudio, os_text));
}

ai::AiError gemini_tts_error(ai::AiErrorKind kind) {
  switch (kind.type) {
    case Type::no_key:
      return ai::AiError{"no_key", std::string(texts::kGeminiNoKey)};
    case Type::rate_limited:
      return ai::AiError{"rate_limited", std::string(texts::kGeminiRateLimited)};
    case Type::out_of_credit:
      return ai::AiError{"out_of_credit", std::string(texts::kGeminiOutOfCredit)};
    default:
      return ai::ai_error(std::move(kind), kGeminiName);
  }
}

ai::AiErrorKind elevenlabs_reply_error(int status, std::string_view body) {
  if (status == 422) {
    const std::string lower = core::ascii_lower(body);
    if (lower.find("language") != std::string::npos || lower.find("model") != std::string::npos) {
      return ai::invalid_request_kind(texts::kModelNoThai);
    }
    return ai::AiErrorKind::of(Type::bad_request);
  }
  return ai::map_provider_http_error("elevenlabs", status, body);
}

ai::AiError clone_reply_error(int status, std::string_view body) {
  const std::string lower = core::ascii_lower(body);
  const auto contains = [&](std::string_view needle) {
    return lower.find(needle) != std::string::npos;
  };
  if (status != 401) {
    if (contains("can_not_use_instant_voice_cloning") || contains("instant_voice_cloning") ||
        contains("subscription") || contains("upgrade your") ||
        (status == 403 && contains("clon"))) {
      return ai::AiError{texts::kCloneNotAllowedCode, std::string(texts::kCloneNotAllowed)};
    }
  }
  if (contains("voice_limit_reached") || contains("voice_slots") || contains("maximum amount of") ||
      contains("too many voices")) {
    return ai::AiError{texts::kCloneSlotsFullCode, std::string(texts::kCloneSlotsFull)};
  }
  if ((status == 400 || status == 422) &&
      (contains("audio") || contains("file") || contains("sample"))) {
    return ai::AiError{texts::kCloneBadAudioCode, std::string(texts::kCloneBadAudio)};
  }
  return ai::ai_error(elevenlabs_reply_error(status, body), kElevenLabsName);
}

core::AppError dub_invalid(std::string message) {
  return core::app_error_new("invalid_request", std::move(message));
}

}  // namespace zorvik::voice
