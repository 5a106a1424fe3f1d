/*
 * Turns the name of a colour grade into ffmpeg filter text by searching a small constant table
 * from the top, without building or changing any text.
 */
#include "edl/grade.hpp"

#include <array>
#include <utility>

namespace zorvik::edl {

namespace {

// Both the empty name and "none" map to an empty filter. The texts hold commas between filters, so
// each is a chain and not one filter.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kGrades = {{
    {"", ""},
    {"none", ""},
    {"warm",
     "eq=saturation=1.1,colorbalance=rs=0.04:gs=0.01:bs=-0.04:rm=0.05:gm=0.01:bm=-0.05:rh=0.03:"
     "bh=-0.03"},
    {"vivid", "eq=contrast=1.05:saturation=1.25"},
    {"subtle", "eq=contrast=1.03:saturation=0.98"},
    {"cinematic", "eq=contrast=1.15:saturation=0.85"},
    {"neutral_punch",
     "eq=contrast=1.06:brightness=0.0:saturation=1.0,curves=master='0/0 0.25/0.23 0.75/0.77 1/1'"},
    {"warm_cinematic",
     "eq=contrast=1.12:brightness=-0.02:saturation=0.88,colorbalance=rs=0.02:gs=0.0:bs=-0.03:"
     "rm=0.04:gm=0.01:bm=-0.02:rh=0.08:gh=0.02:bh=-0.05,curves=master='0/0 0.25/0.22 0.75/0.78 "
     "1/1'"},
}};

}  // namespace

std::optional<std::string_view> grade_filter(std::string_view name) {
  for (const auto& [grade, filter] : kGrades) {
    // Compares whole names, case included: "Warm" does not find "warm".
    if (grade == name) {
      return filter;
    }
  }
  // No value means an unknown name; callers have to tell it from the empty text, which is a known
  // grade without a filter.
  return std::nullopt;
}

}  // namespace zorvik::edl
