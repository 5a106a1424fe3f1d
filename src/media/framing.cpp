#include "media/framing.hpp"

#include "media/framing_read.hpp"

namespace zorvik::media {

std::string_view word(FitMode value) {
  return kFitModeWords.at(static_cast<std::size_t>(value));
}

std::string_view word(MotionKind value) {
  return kMotionKindWords.at(static_cast<std::size_t>(value));
}

core::json_reader::Read<FitMode> read_fit_mode(const nlohmann::json& value) {
  return core::json_reader::read_choice<FitMode>(value, "FitMode", kFitModeWords);
}

core::json_reader::Read<MotionKind> read_motion_kind(const nlohmann::json& value) {
  return core::json_reader::read_choice<MotionKind>(value, "MotionKind", kMotionKindWords);
}

}  // namespace zorvik::media
