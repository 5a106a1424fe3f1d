// Timing and the benchmark rows: each figure goes to stdout as one tab-separated ROW line for
// scripts/bench.sh; everything else goes to stderr.
#pragma once

#include <chrono>
#include <string_view>
#include <vector>

namespace zorvik::bench {

using Clock = std::chrono::steady_clock;

inline double millis_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The value at `fraction` (0.5 for the median) of the sorted samples; 0 for none.
double percentile(std::vector<double> samples, double fraction);
inline double median(std::vector<double> samples) {
  return percentile(std::move(samples), 0.5);
}
double minimum(const std::vector<double>& samples);

// ROW <figure> <ours> <floor> <unit> <target>; `floor` below 0 prints "-". Also logs min and
// median of both sides when given samples.
void row(std::string_view figure, double ours, double floor, std::string_view unit,
         std::string_view target);

// "<label>: min X median Y (n runs)" on stderr.
void log_samples(std::string_view label, const std::vector<double>& samples, std::string_view unit);

// A size in a quick run or a full one, by ZORVIK_BENCH_QUICK.
bool quick();

}  // namespace zorvik::bench
