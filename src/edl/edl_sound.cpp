// The readers of the sound records of the edit decision list: music, sound effects, the dub and
// the voice clips and effects.
#include "edl/edl_fields.hpp"

namespace zorvik::edl {

namespace edl_fields {

// Accepts all thirteen words, "file" among them, while builtin_sound_named leaves "file" out. The
// words and the enum stand together in sfx_sound.hpp.
Read<SfxSound> read_sfx_sound(const json& v) {
  return read_choice<SfxSound>(v, "SfxSound", kSfxWords);
}

namespace {

// Serves both the effect field of VoiceFx and decode_voice_effect, so a lone effect and one in a
// list are read alike.
Read<VoiceEffect> read_voice_effect(const json& v) {
  return read_choice<VoiceEffect>(v, "VoiceEffect", kVoiceEffectWords);
}

}  // namespace
}  // namespace edl_fields

// Both ends are required, but their order is not checked by the table; clamp_merge_spans drops
// spans that end at or before their start.
const record::Table& TimeSpan::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&TimeSpan::start>("start"),
      record::required<&TimeSpan::end>("end"),
  };
  static constexpr record::Table kTable{"TimeSpan", kFields, record::Form::object_or_list};
  return kTable;
}

// Both fields have defaults, so an empty object reads as the default sound settings.
const record::Table& AudioSpec::fields() {
  static constexpr record::Field kFields[] = {
      record::defaulted<&AudioSpec::fade_ms>("fadeMs"),
      record::defaulted<&AudioSpec::loudnorm>("loudnorm"),
  };
  static constexpr record::Table kTable{"AudioSpec", kFields, record::Form::object_or_list};
  return kTable;
}

// File and gain are required. In a list the speech comes fourth, behind the optional duckGain,
// which therefore needs a place of its own whenever speech is given.
const record::Table& Music::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Music::file, edl_fields::read_text>("file"),
      record::required<&Music::gain>("gain"),
      record::optional<&Music::duck_gain>("duckGain"),
      record::defaulted<&Music::speech>("speech"),
      record::defaulted<&Music::fade_in_ms>("fadeInMs"),
      record::defaulted<&Music::fade_out_ms>("fadeOutMs"),
      record::defaulted<&Music::under_bumpers>("underBumpers"),
  };
  static constexpr record::Table kTable{"Music", kFields, record::Form::object_or_list};
  return kTable;
}

// The required at and gain stand third and fourth, behind the optional file, so the positional
// form has to keep a place for file even for a built-in sound. The table does not tie the two: a
// sound of "file" without a path still passes here.
const record::Table& Sfx::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Sfx::sound, edl_fields::read_sfx_sound>("sound"),
      record::optional<&Sfx::file, edl_fields::read_text>("file"),
      record::required<&Sfx::at>("at"),
      record::required<&Sfx::gain>("gain"),
      record::optional<&Sfx::gains>("gains"),
      record::optional<&Sfx::max_sec>("maxSec"),
  };
  static constexpr record::Table kTable{"Sfx", kFields, record::Form::object_or_list};
  return kTable;
}

// The file alone is enough; originalGain falls back to the default of Dub.
const record::Table& Dub::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Dub::file, edl_fields::read_text>("file"),
      record::defaulted<&Dub::original_gain>("originalGain"),
  };
  static constexpr record::Table kTable{"Dub", kFields, record::Form::object_or_list};
  return kTable;
}

// Gain may be left out here, unlike in Sfx and Music, where it is required.
const record::Table& VoiceClip::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&VoiceClip::file, edl_fields::read_text>("file"),
      record::required<&VoiceClip::at>("at"),
      record::defaulted<&VoiceClip::gain>("gain"),
  };
  static constexpr record::Table kTable{"VoiceClip", kFields, record::Form::object_or_list};
  return kTable;
}

// All three fields are required, with the effect last: a list reads as [1, 3, "echo"].
const record::Table& VoiceFx::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&VoiceFx::start>("start"),
      record::required<&VoiceFx::end>("end"),
      record::required<&VoiceFx::effect, edl_fields::read_voice_effect>("effect"),
  };
  static constexpr record::Table kTable{"VoiceFx", kFields, record::Form::object_or_list};
  return kTable;
}

// Reads a music record by itself with the same table that Edl uses for its music field.
std::expected<Music, std::string> decode_music(const nlohmann::json& value) {
  return record::message_of(record::read<Music>(value));
}

std::expected<VoiceEffect, std::string> decode_voice_effect(const nlohmann::json& value) {
  return record::message_of(edl_fields::read_voice_effect(value));
}

}  // namespace zorvik::edl
