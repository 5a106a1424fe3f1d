// The speech spans of the edit's music, cleaned and merged: the music bed of the render ducks
// under them and the editor exports place their ducking keys on them, so both merge alike. Pure.
#pragma once

#include "edl/edl.hpp"

#include <vector>

namespace zorvik::edl {

// Finite spans clamped to 0..`total` (empty ones dropped), sorted by start, and merged when one
// starts less than 1.15 s after the previous one ends; while more than 200 remain the gap is
// doubled and the result merged again.
std::vector<TimeSpan> clamp_merge_spans(const std::vector<TimeSpan>& spans, double total);

}  // namespace zorvik::edl
