// zorvik-bench-broll: four `broll_search` calls at once, one per catalogue, against fakes that
// answer after 100, 200, 300 and 400 ms, beside the slowest delay (nothing in the search's path
// may serialise them); then the same four again from the search cache.
#include "broll/search.hpp"
#include "common/stats.hpp"
#include "fakes/providers/fake_key_services.hpp"
#include "fakes/stock/fake_catalogues.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"

#include <algorithm>
#include <array>
#include <future>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace zorvik::bench {
namespace {

using namespace std::chrono_literals;

constexpr std::array<const char*, 4> kSources = {"pexels", "pixabay", "openverse", "wikimedia"};
constexpr double kSlowestDelayMs = 400;

// Runs the four searches at once and answers the time until the last of them answered.
double four_at_once(broll::StockSearch& search, const std::string& words) {
  const auto start = Clock::now();
  std::vector<std::future<bool>> calls;
  for (const char* source : kSources) {
    calls.push_back(std::async(std::launch::async, [&search, &words, source] {
      broll::SearchQuery query;
      query.query = words;
      query.source = source;
      return search.search(query).has_value();
    }));
  }
  for (auto& call : calls) {
    if (!call.get()) {
      throw std::runtime_error("a search failed");
    }
  }
  return millis_since(start);
}

int run() {
  auto keys = std::make_shared<secrets::MemorySecretBackend>();
  secrets::install_secret_backend(keys);
  fakes::FakePexels pexels;
  fakes::FakePixabay pixabay;
  fakes::FakeOpenverse openverse;
  fakes::FakeWikimedia wikimedia;
  keys->put(secrets::current_service(), "key.pexels", pexels.key());
  keys->put(secrets::current_service(), "key.pixabay", pixabay.key());
  pexels.set_reply_delay(100ms);
  pixabay.set_reply_delay(200ms);
  openverse.set_reply_delay(300ms);
  wikimedia.set_reply_delay(400ms);
  const fakes::ScopedTestRouting routing(
      {&pexels.server(), &pixabay.server(), &openverse.server(), &wikimedia.server()});

  const int runs = quick() ? 3 : 7;
  std::vector<double> fresh;
  std::vector<double> cached;
  for (int i = 0; i < runs; ++i) {
    // A search of its own each run, so Openverse's three-second spacing never comes between.
    broll::StockSearch search(broll::steady_search_clock());
    const std::string words = "bench run " + std::to_string(i);
    fresh.push_back(four_at_once(search, words));
    cached.push_back(four_at_once(search, words));
  }
  log_samples("four searches at once", fresh, "ms");
  log_samples("the same four from the cache", cached, "ms");
  row("broll_search, one per catalogue at once (fakes 100-400 ms) vs the slowest", median(fresh),
      kSlowestDelayMs, "ms", "<= 1.1x");
  row("broll_search, the same four again from the cache", median(cached), -1, "ms", "<= 5 ms");
  secrets::install_secret_backend(nullptr);
  return 0;
}

}  // namespace
}  // namespace zorvik::bench

int main() {
  try {
    return zorvik::bench::run();
  } catch (const std::exception& error) {
    std::cerr << "zorvik-bench-broll: " << error.what() << "\n";
    return 1;
  }
}
