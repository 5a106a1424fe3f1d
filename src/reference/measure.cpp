/*
 * Stateless helpers for numbers and colours. The roundings drop the sign of a zero, and the count
 * and percentile helpers turn NaN or out-of-range arguments into defined results before any cast
 * or index.
 */
#include "reference/measure.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

namespace zorvik::reference {

namespace {

// Kept in the order of the enum, whose first value is 1.
constexpr std::array<std::string_view, 3> kConfidenceWords = {"low", "medium", "high"};

double no_negative_zero(double value) {
  // Negative zero compares equal to 0, so -0.001 rounded to two decimals comes out as plain 0.
  return value == 0 ? 0.0 : value;
}

}  // namespace

core::record::Words record_words(Confidence) {
  return {kConfidenceWords, 1};
}

double colour_distance(Rgb a, Rgb b) {
  const double dr = static_cast<double>(a.r) - static_cast<double>(b.r);
  const double dg = static_cast<double>(a.g) - static_cast<double>(b.g);
  const double db = static_cast<double>(a.b) - static_cast<double>(b.b);
  return std::sqrt(dr * dr + dg * dg + db * db);
}

double round2(double value) {
  return no_negative_zero(std::round(value * 100.0) / 100.0);
}

double round3(double value) {
  return no_negative_zero(std::round(value * 1000.0) / 1000.0);
}

std::uint64_t round_count(double value) {
  const double rounded = std::round(value);
  // Written as a negation because comparisons with NaN are false, so NaN also ends here.
  if (!(rounded > 0)) {
    return 0;
  }
  // As a double this literal is 2^64, the first value that no longer fits; casting it would be
  // undefined.
  if (rounded >= 18446744073709551615.0) {
    return UINT64_MAX;
  }
  return static_cast<std::uint64_t>(rounded);
}

double percentile(std::span<const double> values, double q) {
  // NaN has no place in an ordering, so it must be gone before the partial sort.
  std::vector<double> finite;
  finite.reserve(values.size());
  for (const double value : values) {
    if (std::isfinite(value)) {
      finite.push_back(value);
    }
  }
  if (finite.empty()) {
    return 0.0;
  }
  const double clamped = std::isnan(q) ? 0.0 : std::clamp(q, 0.0, 1.0);
  // Four values with q = 0.5 give round(1.5) = 2, the third smallest.
  const auto index =
      static_cast<std::size_t>(std::round(clamped * static_cast<double>(finite.size() - 1)));
  std::nth_element(finite.begin(), finite.begin() + static_cast<std::ptrdiff_t>(index),
                   finite.end());
  return finite[index];
}

std::string hex_color(Rgb colour) {
  return fmt::format("#{:02X}{:02X}{:02X}", colour.r, colour.g, colour.b);
}

}  // namespace zorvik::reference
