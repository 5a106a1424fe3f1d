/*
 * Turns failures of voice work into the errors the user reads. Provider replies are sorted by
 * status and by words found in the lower-cased body, with the narrow cases tested first and the AI
 * layer's shared mapping as the fallback. `clone_reply_error` falls back on
 * `elevenlabs_reply_error`, so a change to the latter also shows in cloning and deletion.
 */
#include "voice/voice_texts.hpp"

#include "core/ascii_text.hpp"

#include <fmt/format.h>

namespace zorvik::voice {

using Type = aicore::AiErrorKind::Type;

aicore::AiError invalid_request_error(std::string_view message) {
  return aicore::ai_error(aicore::invalid_request_kind(message), kElevenLabsName);
}

aicore::AiError internal_error(std::string detail) {
  return aicore::ai_error(aicore::AiErrorKind::internal(std::move(detail)), kElevenLabsName);
}

aicore::AiError cancelled_voice_error() {
  return aicore::ai_error(aicore::AiErrorKind::of(aicore::AiErrorKind::Type::cancelled),
                          kElevenLabsName);
}

aicore::AiError audio_write_error(std::string_view os_text) {
  return internal_error(fmt::format(texts::kWriteAudio, os_text));
}

// Three kinds get a Gemini text under an unchanged code; `kind` is moved only in the default
// branch, after the switch has read its type.
aicore::AiError gemini_tts_error(aicore::AiErrorKind kind) {
  switch (kind.type) {
    case Type::no_key:
      return aicore::AiError{"no_key", std::string(texts::kGeminiNoKey)};
    case Type::rate_limited:
      return aicore::AiError{"rate_limited", std::string(texts::kGeminiRateLimited)};
    case Type::out_of_credit:
      return aicore::AiError{"out_of_credit", std::string(texts::kGeminiOutOfCredit)};
    default:
      return aicore::ai_error(std::move(kind), kGeminiName);
  }
}

aicore::AiErrorKind elevenlabs_reply_error(int status, std::string_view body) {
  if (status == 422) {
    const std::string lower = core::ascii_lower(body);
    // A plain word search: a 422 whose body mentions "Model" anywhere gets the Thai-model text.
    if (lower.find("language") != std::string::npos || lower.find("model") != std::string::npos) {
      return aicore::invalid_request_kind(texts::kModelNoThai);
    }
    return aicore::AiErrorKind::of(Type::bad_request);
  }
  return aicore::map_provider_http_error("elevenlabs", status, body);
}

aicore::AiError clone_reply_error(int status, std::string_view body) {
  const std::string lower = core::ascii_lower(body);
  const auto contains = [&](std::string_view needle) {
    return lower.find(needle) != std::string::npos;
  };
  // A 401 skips the plan test, so a rejected key whose body mentions a subscription is not
  // reported as a plan limit.
  if (status != 401) {
    // The order decides when a body matches several tests: a 400 saying "upgrade your plan to add
    // samples" is a plan refusal, not bad audio. The short "clon" counts only with 403.
    if (contains("can_not_use_instant_voice_cloning") || contains("instant_voice_cloning") ||
        contains("subscription") || contains("upgrade your") ||
        (status == 403 && contains("clon"))) {
      return aicore::AiError{texts::kCloneNotAllowedCode, std::string(texts::kCloneNotAllowed)};
    }
  }
  if (contains("voice_limit_reached") || contains("voice_slots") || contains("maximum amount of") ||
      contains("too many voices")) {
    return aicore::AiError{texts::kCloneSlotsFullCode, std::string(texts::kCloneSlotsFull)};
  }
  if ((status == 400 || status == 422) &&
      (contains("audio") || contains("file") || contains("sample"))) {
    return aicore::AiError{texts::kCloneBadAudioCode, std::string(texts::kCloneBadAudio)};
  }
  return aicore::ai_error(elevenlabs_reply_error(status, body), kElevenLabsName);
}

core::AppError dub_invalid(std::string message) {
  return core::app_error_new("invalid_request", std::move(message));
}

}  // namespace zorvik::voice
