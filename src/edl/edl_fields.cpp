// The words of the edit decision list's choices.
#include "edl/edl_fields.hpp"

namespace zorvik::edl {

// The inverse of read_choice: reading "hook" gives index 2, and this turns 2 back into "hook".
// at() throws for a value beyond the words instead of reading past the array. The view points into
// a constant array, so it stays valid after the call.
std::string_view word(OverlayKind value) {
  return edl_fields::kOverlayKindWords.at(static_cast<std::size_t>(value));
}
std::string_view word(OverlaySpeed value) {
  return edl_fields::kSpeedWords.at(static_cast<std::size_t>(value));
}
std::string_view word(BubbleCorner value) {
  return edl_fields::kCornerWords.at(static_cast<std::size_t>(value));
}
std::string_view word(BubbleShape value) {
  return edl_fields::kShapeWords.at(static_cast<std::size_t>(value));
}
std::string_view word(OutputQuality value) {
  return edl_fields::kQualityWords.at(static_cast<std::size_t>(value));
}
std::string_view word(OutputCodec value) {
  return edl_fields::kCodecWords.at(static_cast<std::size_t>(value));
}
// kSfxWords is a reference to kSfxSoundWords, so this gives the same text as builtin_sound_name,
// "file" included.
std::string_view word(SfxSound value) {
  return edl_fields::kSfxWords.at(static_cast<std::size_t>(value));
}
// New kinds go at the end of both the enum and the words; one inserted in the middle of the words
// alone would rename each kind after it.
std::string_view word(TransitionKind value) {
  return edl_fields::kTransitionWords.at(static_cast<std::size_t>(value));
}
std::string_view word(TransitionStrength value) {
  return edl_fields::kStrengthWords.at(static_cast<std::size_t>(value));
}
std::string_view word(VoiceEffect value) {
  return edl_fields::kVoiceEffectWords.at(static_cast<std::size_t>(value));
}
std::string_view word(RenderQuality value) {
  return edl_fields::kRenderQualityWords.at(static_cast<std::size_t>(value));
}

// The enumerators count from 0, in the order of their words.
core::record::Words record_words(OverlayKind) {
  // The parameter has no name because its value is not used: its type picks the overload, and so
  // the word list. The 0 is the number of the first word.
  return {edl_fields::kOverlayKindWords, 0};
}
core::record::Words record_words(OverlaySpeed) {
  return {edl_fields::kSpeedWords, 0};
}
core::record::Words record_words(BubbleCorner) {
  return {edl_fields::kCornerWords, 0};
}
core::record::Words record_words(BubbleShape) {
  return {edl_fields::kShapeWords, 0};
}
core::record::Words record_words(OutputQuality) {
  return {edl_fields::kQualityWords, 0};
}
core::record::Words record_words(OutputCodec) {
  return {edl_fields::kCodecWords, 0};
}
core::record::Words record_words(TransitionKind) {
  return {edl_fields::kTransitionWords, 0};
}
core::record::Words record_words(TransitionStrength) {
  return {edl_fields::kStrengthWords, 0};
}
core::record::Words record_words(VoiceEffect) {
  return {edl_fields::kVoiceEffectWords, 0};
}

// Gives the bare tier's words, which is the type the quality entry of RenderOptions is shown as.
// The overload for SfxSound stands in sfx_sound.cpp, beside its enum.
core::record::Words record_words(RenderQuality) {
  return {edl_fields::kRenderQualityWords, 0};
}

}  // namespace zorvik::edl
