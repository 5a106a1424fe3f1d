// The readers of the sound records of the edit decision list: music, sound effects, the dub and
// the voice clips and effects.
#include "render/edl_fields.hpp"

namespace zorvik::render {

namespace edl_fields {
namespace {

Read<SfxSound> read_sfx_sound(const json& v) {
  return read_choice<SfxSound>(v, "SfxSound", kSfxWords);
}

Read<VoiceEffect> read_voice_effect(const json& v) {
  return read_choice<VoiceEffect>(v, "VoiceEffect", kVoiceEffectWords);
}

// Also serves as the item reader of the music's `speech` list, where [[1.5, 4], [6, 9]] gives two
// spans.
Read<TimeSpan> read_time_span(const json& v) {
  static constexpr Field<TimeSpan> fields[] = {
      required<&TimeSpan::start, read_number>("start"),
      required<&TimeSpan::end, read_number>("end"),
  };
  return read_record<TimeSpan>(v, "TimeSpan", fields);
}

}  // namespace

// An empty object or array yields the defaults, but a null in place of the whole record is a type
// fault, because `read_record` accepts only arrays and objects.
Read<AudioSpec> read_audio_spec(const json& v) {
  static constexpr Field<AudioSpec> fields[] = {
      defaulted<&AudioSpec::fade_ms, read_number>("fadeMs"),
      defaulted<&AudioSpec::loudnorm, read_bool>("loudnorm"),
  };
  return read_record<AudioSpec>(v, "AudioSpec", fields);
}

// A missing `speech` keeps the record's initial list. A null is skipped only for `duckGain`, the
// one optional field; elsewhere it reaches the field's reader.
Read<Music> read_music(const json& v) {
  static constexpr Field<Music> fields[] = {
      required<&Music::file, read_text>("file"),
      required<&Music::gain, read_number>("gain"),
      optional<&Music::duck_gain, read_number>("duckGain"),
      defaulted<&Music::speech, list_of<TimeSpan, read_time_span>>("speech"),
      defaulted<&Music::fade_in_ms, read_number>("fadeInMs"),
      defaulted<&Music::fade_out_ms, read_number>("fadeOutMs"),
      defaulted<&Music::under_bumpers, read_bool>("underBumpers"),
  };
  return read_record<Music>(v, "Music", fields);
}

// Two required fields follow the optional `file`, so the positional form must hold its place with
// a null: ["pop", null, [1.5, 3], 0.8]. Stopping after the times fails with "invalid length 3",
// since `gain` is then missing.
Read<Sfx> read_sfx(const json& v) {
  static constexpr Field<Sfx> fields[] = {
      required<&Sfx::sound, read_sfx_sound>("sound"),
      optional<&Sfx::file, read_text>("file"),
      required<&Sfx::at, read_numbers>("at"),
      required<&Sfx::gain, read_number>("gain"),
      optional<&Sfx::gains, read_numbers>("gains"),
      optional<&Sfx::max_sec, read_number>("maxSec"),
  };
  return read_record<Sfx>(v, "Sfx", fields);
}

// ["dub.wav"] is a full record; `original_gain` then keeps the value the record starts with.
Read<Dub> read_dub(const json& v) {
  static constexpr Field<Dub> fields[] = {
      required<&Dub::file, read_text>("file"),
      defaulted<&Dub::original_gain, read_number>("originalGain"),
  };
  return read_record<Dub>(v, "Dub", fields);
}

Read<VoiceClip> read_voice_clip(const json& v) {
  static constexpr Field<VoiceClip> fields[] = {
      required<&VoiceClip::file, read_text>("file"),
      required<&VoiceClip::at, read_number>("at"),
      defaulted<&VoiceClip::gain, read_number>("gain"),
  };
  return read_record<VoiceClip>(v, "VoiceClip", fields);
}

// With each field required, an array must have exactly three items: a shorter one misses a
// required field and a longer one exceeds the table.
Read<VoiceFx> read_voice_fx(const json& v) {
  static constexpr Field<VoiceFx> fields[] = {
      required<&VoiceFx::start, read_number>("start"),
      required<&VoiceFx::end, read_number>("end"),
      required<&VoiceFx::effect, read_voice_effect>("effect"),
  };
  return read_record<VoiceFx>(v, "VoiceFx", fields);
}

}  // namespace edl_fields

// Reads with the list's own music reader and reduces the structured fault to its message text.
std::expected<Music, std::string> decode_music(const nlohmann::json& value) {
  return edl_fields::message_of(edl_fields::read_music(value));
}

}  // namespace zorvik::render
