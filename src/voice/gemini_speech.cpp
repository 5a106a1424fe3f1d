/*
 * Asks Gemini to speak a line and returns the sound as a mono WAV file. gemini_speak builds the
 * request once and sends it through attempt, which sorts an HTTP failure into an error kind by
 * status_kind or reads the audio by read_speech_reply. Kinds that retried accepts are sent again
 * after a doubling wait, lengthened by a delay that gemini_retry_delay finds in the failed body.
 * Audio that arrives goes to gemini_audio_to_wav, whose result is final: a format it cannot use is
 * not asked for again.
 */
#include "voice/gemini_speech.hpp"

#include "aicore/provider_facts.hpp"
#include "aicore/provider_http.hpp"
#include "core/ascii_text.hpp"
#include "core/base64.hpp"
#include "core/http_service.hpp"
#include "core/json.hpp"
#include "core/number_text.hpp"
#include "voice/speech_audio.hpp"
#include "voice/voice_provider.hpp"
#include "voice/voice_texts.hpp"
#include "voice/wav_audio.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zorvik::voice {

namespace {

using nlohmann::json;
using Type = aicore::AiErrorKind::Type;

// Counts the first request too, so there are at most three waits between the four.
constexpr int kMaxGeminiAttempts = 4;
// The longest delay asked for by the server that is still waited out; a longer one ends the line
// instead of being shortened.
constexpr std::chrono::milliseconds kLongestRetryDelay = std::chrono::seconds(30);
constexpr std::uint32_t kDefaultPcmRate = 24000;

// A failed attempt: its kind, and the reply body when a reply came.
struct Attempt {
  aicore::AiErrorKind kind;
  std::string body;
};

// The style prompt travels as metadata beside the text, not inside it, so that it is not part of
// the words to be spoken. The key headers are appended after json_request has made the request.
aicore::ProviderRequest speech_request(std::string_view key, const LineSettings& settings) {
  const json part = {{"text", settings.text},
                     {"speech_metadata", {{"style", settings.style_prompt}}}};
  json body = {
      {"contents", json::array({{{"role", "user"}, {"parts", json::array({part})}}})},
      {"generationConfig",
       {{"responseModalities", json::array({"AUDIO"})},
        {"speechConfig",
         {{"voiceConfig", {{"prebuiltVoiceConfig", {{"voiceName", settings.voice_id}}}}}}}}}};
  auto request = core::http::json_request(
      gemini_url("/v1beta/models/" + settings.model + ":generateContent"), std::move(body));
  aicore::append_provider_key_headers(request.headers, aicore::KeyProvider::gemini, key);
  request.timeout = std::chrono::seconds(120);
  return request;
}

// Looks for known phrases in the lower-cased body before the general mapping, so their order and
// spelling matter: needles must be lower case, as "PerDay" is found as "perday". A 429 about a
// daily quota or billing becomes out_of_credit, which retried turns down, because a wait of
// seconds would not help. A 400 that names a voice but also an invalid key is left to the general
// mapping, so the key is not reported as an unknown voice.
aicore::AiErrorKind status_kind(int status, std::string_view body) {
  const std::string lower = core::ascii_lower(body);
  const auto contains = [&](std::string_view needle) {
    return lower.find(needle) != std::string::npos;
  };
  if (status == 400 && contains("location is not supported")) {
    return aicore::invalid_request_kind(texts::kGeminiRegion);
  }
  if (status == 400 && contains("voice") && !contains("api_key_invalid")) {
    return aicore::invalid_request_kind(texts::kGeminiUnknownVoice);
  }
  if (status == 429 && (contains("perday") || contains("per day") || contains("billing"))) {
    return aicore::AiErrorKind::of(Type::out_of_credit);
  }
  return aicore::map_provider_http_error("gemini", status, body);
}

// Finds a member under either spelling, camel case first when both are there. The pointer leads
// into `object` and holds only while that value lives; null means neither name, or a value that is
// not an object.
const json* member(const json& object, std::string_view camel, std::string_view snake) {
  if (!object.is_object()) {
    return nullptr;
  }
  for (const std::string_view name : {camel, snake}) {
    if (const auto found = object.find(name); found != object.end()) {
      return &*found;
    }
  }
  return nullptr;
}

// `data` is the reply's base64 text when it comes from audio_part, and the decoded bytes when it
// comes from read_speech_reply.
struct InlineAudio {
  std::string data;
  std::optional<std::string> mime_type;
};

// The first part holding inline data with a non-empty `data` text.
std::optional<InlineAudio> audio_part(const json& candidate) {
  const json::json_pointer parts_at("/content/parts");
  if (!candidate.is_object() || !candidate.contains(parts_at) ||
      !candidate.at(parts_at).is_array()) {
    return std::nullopt;
  }
  for (const auto& part : candidate.at(parts_at)) {
    const json* inline_data = member(part, "inlineData", "inline_data");
    // A part without usable inline data, such as a text part, is passed over so that audio in a
    // later part is still found.
    if (inline_data == nullptr || !inline_data->is_object()) {
      continue;
    }
    const auto data = inline_data->find("data");
    if (data == inline_data->end() || !data->is_string() ||
        data->get_ref<const std::string&>().empty()) {
      continue;
    }
    InlineAudio audio{data->get<std::string>(), std::nullopt};
    if (const json* type = member(*inline_data, "mimeType", "mime_type");
        type != nullptr && type->is_string()) {
      audio.mime_type = type->get<std::string>();
    }
    return audio;
  }
  return std::nullopt;
}

// The decoded audio of a 2xx reply and its type.
aicore::AiKindResult<InlineAudio> read_speech_reply(std::string_view body) {
  const auto parsed = core::parse_json(body);
  if (!parsed) {
    return std::unexpected(aicore::AiErrorKind::of(Type::decode));
  }
  const json& reply = *parsed;
  // A blocked prompt is checked first because such a reply need not hold a candidate, and would
  // otherwise read as a decode error and be retried. `contains` guards `at`, which throws on a
  // missing path.
  if (reply.contains(json::json_pointer("/promptFeedback/blockReason")) &&
      reply.at(json::json_pointer("/promptFeedback/blockReason")).is_string()) {
    return std::unexpected(aicore::AiErrorKind::of(Type::refused));
  }
  const json::json_pointer first("/candidates/0");
  // Without a first candidate this is a JSON null, in which audio_part finds nothing, and the
  // reply ends as a decode error.
  const json candidate = reply.contains(first) ? reply.at(first) : json();
  auto audio = audio_part(candidate);
  if (!audio) {
    // The finish reason matters only when no audio was found. The four safety reasons become
    // refused, which is final; another reason, or none, becomes decode, which is retried.
    const auto reason = candidate.is_object() ? candidate.find("finishReason") : candidate.end();
    if (reason != candidate.end() && reason->is_string()) {
      const auto& text = reason->get_ref<const std::string&>();
      if (text == "SAFETY" || text == "SPII" || text == "BLOCKLIST" ||
          text == "PROHIBITED_CONTENT") {
        return std::unexpected(aicore::AiErrorKind::of(Type::refused));
      }
    }
    return std::unexpected(aicore::AiErrorKind::of(Type::decode));
  }
  auto decoded = core::base64_decode_lenient(audio->data);
  if (!decoded || decoded->empty()) {
    return std::unexpected(aicore::AiErrorKind::of(Type::decode));
  }
  return InlineAudio{std::move(*decoded), std::move(audio->mime_type)};
}

// `failed_body` is written only for a reply outside 200 to 299. After a transport failure or an
// unreadable 2xx reply it stays as the caller passed it, so no server delay is found there.
aicore::AiKindResult<InlineAudio> attempt(const aicore::ProviderRequest& request,
                                          std::string& failed_body,
                                          const core::CancelFlag& cancel) {
  auto reply = aicore::ai_http_send(request, cancel);
  if (!reply) {
    return std::unexpected(std::move(reply.error()));
  }
  if (reply->status < 200 || reply->status > 299) {
    failed_body = reply->body;
    return std::unexpected(status_kind(reply->status, reply->body));
  }
  return read_speech_reply(reply->body);
}

// Decode is among the retried kinds, so a 2xx reply that came without audio is asked for again.
// Kinds not listed, such as refused, out_of_credit and cancelled, end the line at the first
// failure.
bool retried(const aicore::AiErrorKind& kind) {
  return kind.type == Type::rate_limited || kind.type == Type::provider_error ||
         kind.type == Type::timeout || kind.type == Type::network || kind.type == Type::decode;
}

// The sample rate of a raw PCM type's parameters ("rate=16000"), 24000 when none reads.
std::uint32_t pcm_rate(std::string_view type) {
  std::size_t at = type.find(';');
  while (at != std::string_view::npos) {
    const std::size_t next = type.find(';', at + 1);
    const std::string_view parameter = core::trim_ascii_space(type.substr(
        at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
    if (parameter.starts_with("rate=")) {
      std::string_view digits = parameter.substr(5);
      if (digits.starts_with('+')) {
        digits.remove_prefix(1);
      }
      return core::parse_whole_integer<std::uint32_t>(digits).value_or(kDefaultPcmRate);
    }
    at = next;
  }
  return kDefaultPcmRate;
}

}  // namespace

// Entries that are not objects, or whose delay is missing, lacks the "s", or is negative or not
// finite, are skipped rather than ending the search.
std::optional<std::chrono::milliseconds> gemini_retry_delay(std::string_view body) {
  const auto parsed = core::parse_json(body);
  if (!parsed) {
    return std::nullopt;
  }
  const json::json_pointer details_at("/error/details");
  if (!parsed->contains(details_at) || !parsed->at(details_at).is_array()) {
    return std::nullopt;
  }
  for (const auto& detail : parsed->at(details_at)) {
    if (!detail.is_object()) {
      continue;
    }
    const auto delay = detail.find("retryDelay");
    if (delay == detail.end() || !delay->is_string()) {
      continue;
    }
    const std::string_view text = core::trim_ascii_space(delay->get_ref<const std::string&>());
    if (!text.ends_with('s')) {
      continue;
    }
    const auto seconds = core::parse_whole_double(text.substr(0, text.size() - 1));
    if (!seconds || !std::isfinite(*seconds) || *seconds < 0) {
      continue;
    }
    // Rounded up so that the wait is never shorter than asked: "0.5s" gives 500 ms and "0.0004s"
    // gives 1 ms.
    return std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(*seconds * 1000.0)));
  }
  return std::nullopt;
}

aicore::AiResult<SpokenAudio> gemini_audio_to_wav(std::string_view audio,
                                                  const std::optional<std::string>& mime_type) {
  // Audio that holds not one millisecond of sound is no audio, as an empty `data` is not.
  const auto no_sound = [] { return gemini_tts_error(aicore::AiErrorKind::of(Type::decode)); };
  // The bytes decide before the type does: audio that starts as a WAV file is read as one whatever
  // `mime_type` says.
  if (audio.starts_with("RIFF")) {
    const auto wav = read_wav(audio);
    if (!wav) {
      return std::unexpected(gemini_tts_error(
          aicore::AiErrorKind::internal(std::string(texts::kGeminiWavUnreadable))));
    }
    const WavFormat& format = wav->format;
    // Checked before mixing, so that mix_to_mono and wav_speech only get a channel count and rate
    // within the speech limits.
    if (!usable_speech_wav(format)) {
      return std::unexpected(gemini_tts_error(aicore::AiErrorKind::internal(
          fmt::format(texts::kGeminiUnsupportedWav, format.tag, format.bits))));
    }
    auto spoken = wav_speech(mix_to_mono(wav->data, format.channels), format.sample_rate);
    if (!spoken) {
      return std::unexpected(no_sound());
    }
    return std::move(*spoken);
  }
  // Lower-casing the whole type also lets pcm_rate find a parameter written as "Rate=16000".
  const std::string type =
      core::ascii_lower(core::trim_ascii_space(mime_type.value_or("audio/L16")));
  if (!type.starts_with("audio/l16") && !type.starts_with("audio/pcm")) {
    return std::unexpected(gemini_tts_error(
        aicore::AiErrorKind::internal(fmt::format(texts::kGeminiUnsupportedType, type))));
  }
  const std::uint32_t rate = pcm_rate(type);
  // wav_speech would turn this rate down too, but its empty result would be reported as missing
  // sound instead of an unsupported type.
  if (!usable_speech_rate(rate)) {
    return std::unexpected(gemini_tts_error(
        aicore::AiErrorKind::internal(fmt::format(texts::kGeminiUnsupportedType, type))));
  }
  auto spoken = wav_speech(audio, rate);
  if (!spoken) {
    return std::unexpected(no_sound());
  }
  return std::move(*spoken);
}

aicore::AiResult<SpokenAudio> gemini_speak(std::string_view key, const LineSettings& settings,
                                           const VoiceContext& context) {
  const aicore::ProviderRequest request = speech_request(key, settings);
  // The loop has no condition of its own: success, a final kind, the fourth failure, too long a
  // delay or a cancel returns from inside.
  for (int attempt_number = 1;; ++attempt_number) {
    // Fresh for each attempt, so a delay from an earlier failure is not applied to a later one.
    std::string failed_body;
    auto audio = attempt(request, failed_body, context.cancel);
    if (audio) {
      return gemini_audio_to_wav(audio->data, audio->mime_type);
    }
    if (!retried(audio.error()) || attempt_number >= kMaxGeminiAttempts) {
      return std::unexpected(gemini_tts_error(std::move(audio.error())));
    }
    // Waits 1, 2 and 4 seconds after the first, second and third failure. With "7s" in the second
    // failure's body the wait is 7 seconds, with "0.5s" it stays 2, and with "45s" the line ends
    // at once with that failure.
    auto wait = std::chrono::milliseconds(1000LL << (attempt_number - 1));
    if (const auto delay = gemini_retry_delay(failed_body)) {
      if (*delay > kLongestRetryDelay) {
        return std::unexpected(gemini_tts_error(std::move(audio.error())));
      }
      wait = std::max(wait, *delay);
    }
    context.sleep(wait);
    // A cancel during the wait is not worth another attempt.
    if (context.cancel.is_set()) {
      return std::unexpected(gemini_tts_error(aicore::AiErrorKind::of(Type::cancelled)));
    }
  }
}

}  // namespace zorvik::voice
