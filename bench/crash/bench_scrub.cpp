// The scrubber that every breadcrumb, panic file and crash report passes through, on a hostile
// 12,000-character text (unclosed quotations, long tokens, runs of "@", user paths) and on a
// breadcrumb, each beside the floor: one pass over the same text that checks its UTF-8, counts
// its characters and copies it lower-cased, the least any scrubber of it must do.
#include "core/scrub_secrets.hpp"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string& hostile_text() {
  static const std::string text = [] {
    std::string built;
    while (built.size() < 12000) {
      built += " \xE2\x80\x9Cx '";
      built += std::string(40, 'a') + "1";
      built += " @@@@a.b@ /home/somchai/clip.mp4 token=abc \"";
      built += "ไทย";
    }
    built.resize(12000);
    return built;
  }();
  return text;
}

const std::string& breadcrumb_text() {
  static const std::string text =
      "job render-0123456789abcdef failed: ffmpeg_failed at /home/somchai/Videos/คลิป.mp4";
  return text;
}

std::string floor_pass(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  std::size_t characters = 0;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    characters += (byte & 0xC0) != 0x80 ? 1 : 0;
    out += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  out += static_cast<char>(characters & 1);
  return out;
}

void scrub_hostile(benchmark::State& state) {
  for (auto _ : state) {
    auto out = zorvik::core::scrub_secrets(hostile_text(), "/home/somchai", 12000);
    benchmark::DoNotOptimize(out);
  }
}

void floor_hostile(benchmark::State& state) {
  for (auto _ : state) {
    auto out = floor_pass(hostile_text());
    benchmark::DoNotOptimize(out);
  }
}

void scrub_breadcrumb(benchmark::State& state) {
  for (auto _ : state) {
    auto out = zorvik::core::scrub_secrets(breadcrumb_text(), "/home/somchai", 160);
    benchmark::DoNotOptimize(out);
  }
}

void floor_breadcrumb(benchmark::State& state) {
  for (auto _ : state) {
    auto out = floor_pass(breadcrumb_text());
    benchmark::DoNotOptimize(out);
  }
}

BENCHMARK(scrub_hostile)->Unit(benchmark::kMicrosecond);
BENCHMARK(floor_hostile)->Unit(benchmark::kMicrosecond);
BENCHMARK(scrub_breadcrumb)->Unit(benchmark::kMicrosecond);
BENCHMARK(floor_breadcrumb)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
