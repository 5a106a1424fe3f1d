// What every measure of a reference clip shares: the luma weights, the rounding of the reported
// numbers (halves away from zero), the three-level confidence, the nearest-rank percentile and
// the colour string of the caption and palette records.
#pragma once

#include "core/record.hpp"

#include <cstdint>
#include <span>
#include <string>

namespace zorvik::reference {

enum class Confidence { low = 1, medium, high };
core::record::Words record_words(Confidence);

struct Rgb {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  bool operator==(const Rgb&) const = default;
};

// 0.299·R + 0.587·G + 0.114·B.
inline double luma(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return 0.299 * r + 0.587 * g + 0.114 * b;
}
inline double luma(Rgb colour) {
  return luma(colour.r, colour.g, colour.b);
}

// The Euclidean distance of two colours in RGB.
double colour_distance(Rgb a, Rgb b);

// round(v × 100) / 100 and round(v × 1000) / 1000, halves away from zero; a negative zero is
// written as 0.
double round2(double value);
double round3(double value);

// A rounded value that becomes a count: negative (and NaN) gives 0.
std::uint64_t round_count(double value);

// The nearest-rank percentile of the finite values: sorted ascending, the element at
// round(clamp(q, 0, 1) × (count − 1)); 0 when no value is finite. q = 0.5 of an even count is
// the upper middle value.
double percentile(std::span<const double> values, double q);

// "#" and two upper-case hexadecimal digits each for R, G and B.
std::string hex_color(Rgb colour);

}  // namespace zorvik::reference
