/*
 * Turns one line of text into MP3 speech through ElevenLabs and carries the characters' timing
 * along when the reply has it. elevenlabs_speak fills SpeechRequestBody, whose field tables give
 * the JSON names, posts it once and reads the answer through SpeechReply and TimestampLists. The
 * decoded bytes then go to mp3_speech, which checks them and works out the duration, and
 * whole_alignment adds the timing last. Missing or unreadable audio fails the line as a decode
 * error, while missing timing only leaves the alignment empty.
 */
#include "voice/elevenlabs_speech.hpp"

#include "aicore/provider_facts.hpp"
#include "core/base64.hpp"
#include "core/record.hpp"
#include "core/reply_readers.hpp"
#include "voice/speech_audio.hpp"
#include "voice/voice_provider.hpp"
#include "voice/voice_texts.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace zorvik::voice {

namespace {

namespace record = core::record;
using Type = aicore::AiErrorKind::Type;

struct VoiceSettings {
  double stability = 0;
  double speed = 0;

  static const core::record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::written<&VoiceSettings::stability>("stability"),
        record::written<&VoiceSettings::speed>("speed"),
    };
    static constexpr record::Table kTable{"VoiceSettings", kFields};
    return kTable;
  }
};

struct SpeechRequestBody {
  // The texts are views into the caller's settings, so a body must be written out while those
  // settings are still alive.
  std::string_view text;
  std::string_view model_id;
  std::string_view language_code;
  VoiceSettings voice_settings;

  static const core::record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::written<&SpeechRequestBody::text>("text"),
        record::written<&SpeechRequestBody::model_id>("model_id"),
        record::written<&SpeechRequestBody::language_code>("language_code"),
        record::written<&SpeechRequestBody::voice_settings>("voice_settings"),
    };
    static constexpr record::Table kTable{"SpeechRequestBody", kFields};
    return kTable;
  }
};

// The reply's timing lists, read by the relayed replies' list readers: texts only for the
// characters, numbers only for the times (a list holding anything else reads as none).
struct TimestampLists {
  // Each list is optional on its own, so two readable lists beside a broken one still make a
  // record; whole_alignment is where such a partial set is turned down.
  std::optional<std::vector<std::string>> characters;
  std::optional<std::vector<double>> start_times;
  std::optional<std::vector<double>> end_times;

  static const core::record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&TimestampLists::characters, core::reply::json_text_list>("characters"),
        record::defaulted<&TimestampLists::start_times, core::reply::json_number_list>(
            "character_start_times_seconds"),
        record::defaulted<&TimestampLists::end_times, core::reply::json_number_list>(
            "character_end_times_seconds"),
    };
    static constexpr record::Table kTable{"TimestampLists", kFields};
    return kTable;
  }
};

struct SpeechReply {
  // Both members may be absent, which leaves the decision to elevenlabs_speak: no audio is an
  // error, no alignment is not.
  std::optional<std::string> audio_base64;
  std::optional<TimestampLists> alignment;

  static const core::record::Table& fields() {
    static constexpr record::Field kFields[] = {
        record::defaulted<&SpeechReply::audio_base64, core::reply::read_some_text>("audio_base64"),
        record::defaulted<&SpeechReply::alignment, core::reply::read_some_record<TimestampLists>>(
            "alignment"),
    };
    static constexpr record::Table kTable{"SpeechReply", kFields};
    return kTable;
  }
};

// Gives the timing only when all three lists are there and equally long, since entry i of each
// describes the same character. Five characters with five starts and four ends give none, because
// the last character would have no end. Three empty lists pass as an empty alignment.
std::optional<Alignment> whole_alignment(const std::optional<TimestampLists>& lists) {
  if (!lists || !lists->characters || !lists->start_times || !lists->end_times) {
    return std::nullopt;
  }
  const std::size_t count = lists->characters->size();
  if (lists->start_times->size() != count || lists->end_times->size() != count) {
    return std::nullopt;
  }
  return Alignment{*lists->characters, *lists->start_times, *lists->end_times};
}

}  // namespace

aicore::AiResult<SpokenAudio> elevenlabs_speak(std::string_view key, const LineSettings& settings,
                                               const core::CancelFlag& cancel) {
  const SpeechRequestBody body{settings.text, settings.model, settings.language,
                               VoiceSettings{settings.stability, settings.speed}};
  aicore::ProviderRequest request;
  request.method = core::http::Method::post;
  request.url = elevenlabs_url("/v1/text-to-speech/" + settings.voice_id +
                               "/with-timestamps?output_format=mp3_44100_128");
  aicore::append_provider_key_headers(request.headers, aicore::KeyProvider::elevenlabs, key);
  request.timeout = std::chrono::seconds(120);
  // Written in the record's member order, which a JSON value would sort.
  request.upload = core::http::RawBody{record::write_text(body), "application/json"};

  const auto reply = voice_provider_send(std::move(request), cancel);
  if (!reply) {
    return std::unexpected(aicore::ai_error(reply.error(), kElevenLabsName));
  }
  const auto decode_error = [] {
    return aicore::ai_error(aicore::AiErrorKind::of(Type::decode), kElevenLabsName);
  };
  const auto read = core::reply::read_reply<SpeechReply>(reply->body);
  // An unreadable reply and a readable one without audio text end alike, as a decode error under
  // the provider's name.
  if (!read || !read->audio_base64) {
    return std::unexpected(decode_error());
  }
  auto audio = core::base64_decode_lenient(*read->audio_base64);
  if (!audio) {
    return std::unexpected(decode_error());
  }
  // Base64 that decodes to something other than MP3 (a page, a JSON error) is no line.
  auto spoken = mp3_speech(std::move(*audio));
  if (!spoken) {
    return std::unexpected(decode_error());
  }
  // mp3_speech leaves the alignment empty, so it is set once the audio has passed; none here still
  // returns a playable line.
  spoken->alignment = whole_alignment(read->alignment);
  return std::move(*spoken);
}

}  // namespace zorvik::voice
