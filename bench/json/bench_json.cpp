// The JSON paths every store command takes, on a 200 KB Thai project document, each beside
// nlohmann's own call doing the same work: the checked reader against nlohmann::json::parse, the
// store's envelope writer against dump(2).
#include "common/thai_project.hpp"
#include "core/json.hpp"
#include "store/envelope.hpp"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

// Built on the first call and kept for the whole process, so both parsers read the very same bytes
// and no case pays for a private copy.
const std::string& project_text() {
  static const std::string text =
      zorvik::bench::project_file_bytes(zorvik::bench::thai_project_data(200 * 1024, 1), 1);
  return text;
}

void core_parse(benchmark::State& state) {
  for (auto _ : state) {
    auto parsed = zorvik::core::parse_json(project_text());
    // Marks the result as used; without it the optimiser could drop a parse whose value nobody
    // reads.
    benchmark::DoNotOptimize(parsed);
  }
  // Total bytes over the whole run, from which the library derives throughput: 1,000 passes over a
  // 205,000-byte text count as 205,000,000 bytes.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * project_text().size()));
}

void nlohmann_parse(benchmark::State& state) {
  for (auto _ : state) {
    auto parsed = nlohmann::json::parse(project_text());
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * project_text().size()));
}

void store_envelope_dump(benchmark::State& state) {
  zorvik::store::StoreEnvelope envelope;
  envelope.schema_version = 3;
  envelope.kind = "project";
  envelope.saved_at = 1;
  // Copied out of the temporary document before the loop, so neither the parse nor this copy is
  // timed.
  envelope.data = nlohmann::json::parse(project_text())["data"];
  for (auto _ : state) {
    auto bytes = zorvik::store::serialize_envelope(envelope);
    benchmark::DoNotOptimize(bytes);
  }
}

void nlohmann_dump(benchmark::State& state) {
  // The whole document is dumped, not its `data` member alone, since the envelope case also writes
  // fields around `data`.
  const auto parsed = nlohmann::json::parse(project_text());
  for (auto _ : state) {
    auto bytes = parsed.dump(2);
    benchmark::DoNotOptimize(bytes);
  }
}

BENCHMARK(core_parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(nlohmann_parse)->Unit(benchmark::kMicrosecond);
BENCHMARK(store_envelope_dump)->Unit(benchmark::kMicrosecond);
BENCHMARK(nlohmann_dump)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
