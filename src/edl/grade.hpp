// The named colour grades of a render's output: one fixed filter text each, the same for every
// segment.
#pragma once

#include <optional>
#include <string_view>

namespace zorvik::edl {

// The filter text of a grade name (exact, letter case included); empty for "none" and for the
// empty name; none for a name that is not a grade.
std::optional<std::string_view> grade_filter(std::string_view name);

}  // namespace zorvik::edl
