// The readers of the framing choices, under the rules of core's JSON reader: the word as a
// string, or a one-member object named by the word with a null value; any other word is refused
// with the list of the words.
#pragma once

#include "core/json_reader.hpp"
#include "media/framing.hpp"

namespace zorvik::media {

core::json_reader::Read<FitMode> read_fit_mode(const nlohmann::json& value);
core::json_reader::Read<MotionKind> read_motion_kind(const nlohmann::json& value);

}  // namespace zorvik::media
