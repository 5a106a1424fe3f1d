/*
 * Reduces timing samples to single figures and prints them, results on stdout and sample summaries
 * on stderr. The row and the log line share one number format, so their figures compare directly.
 */
#include "common/stats.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace zorvik::bench {

double percentile(std::vector<double> samples, double fraction) {
  if (samples.empty()) {
    return 0;
  }
  std::ranges::sort(samples);
  const double at = fraction * static_cast<double>(samples.size() - 1);
  const auto low = static_cast<std::size_t>(std::floor(at));
  const auto high = static_cast<std::size_t>(std::ceil(at));
  return samples[low] + (samples[high] - samples[low]) * (at - static_cast<double>(low));
}

double minimum(const std::vector<double>& samples) {
  return samples.empty() ? 0 : *std::ranges::min_element(samples);
}

namespace {

// Keeps about three digits: 123.4 prints as 123, 12.34 as 12.3 and 1.234 as 1.23.
std::string number(double value) {
  char text[64];
  const double magnitude = std::fabs(value);
  std::snprintf(text, sizeof text,
                magnitude >= 100  ? "%.0f"
                : magnitude >= 10 ? "%.1f"
                                  : "%.3g",
                value);
  return text;
}

}  // namespace

void row(std::string_view figure, double ours, double floor, std::string_view unit,
         std::string_view target) {
  std::printf("ROW\t%.*s\t%s\t%s\t%.*s\t%.*s\n", static_cast<int>(figure.size()), figure.data(),
              number(ours).c_str(), floor < 0 ? "-" : number(floor).c_str(),
              static_cast<int>(unit.size()), unit.data(), static_cast<int>(target.size()),
              target.data());
  // Piped stdout is block-buffered; the flush lets a finished row out even if a later step fails.
  std::fflush(stdout);
}

void log_samples(std::string_view label, const std::vector<double>& samples,
                 std::string_view unit) {
  std::fprintf(stderr, "  %.*s: min %s median %s %.*s (%zu runs)\n", static_cast<int>(label.size()),
               label.data(), number(minimum(samples)).c_str(), number(median(samples)).c_str(),
               static_cast<int>(unit.size()), unit.data(), samples.size());
}

bool quick() {
  const char* value = std::getenv("ZORVIK_BENCH_QUICK");
  // Unset, empty and "0" all mean a full run.
  return value != nullptr && std::string(value) != "0" && std::string(value).size() > 0;
}

}  // namespace zorvik::bench
