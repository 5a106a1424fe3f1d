// The stock search (`broll_search`): the catalogue chosen and its key read, the query normalised
// and checked, a page answered from the search cache when it can be, otherwise the catalogue's
// request spaced after earlier requests to it, sent once (20 s) with at most one retry, read by
// the catalogue's client and stored. The cache and the spacing table live in one `StockSearch`;
// the command uses the process-wide one, tests make their own over a clock they drive.
#pragma once

#include "broll/stock_provider.hpp"
#include "broll/stock_records.hpp"
#include "catalogue/pacing.hpp"
#include "core/app_error.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::broll {

inline constexpr std::size_t kSearchCacheCapacity = 300;
inline constexpr std::chrono::milliseconds kSearchTimeout{20'000};
inline constexpr std::chrono::milliseconds kSearchRetryWait{600};
inline constexpr std::size_t kMaxSearchBodyBytes = 4 * 1024 * 1024;

class StockSearch {
 public:
  // `capacity`: the most pages the cache holds (tests fill a smaller one).
  explicit StockSearch(std::shared_ptr<const catalogue::SearchClock> clock,
                       std::size_t capacity = kSearchCacheCapacity);

  // The process-wide search of the command, on the steady clock.
  static StockSearch& shared();

  core::Result<SearchPage> search(const SearchQuery& query);

  std::size_t cached_pages();

 private:
  struct CachedPage {
    catalogue::SearchClock::TimePoint expires;
    SearchPage page;
  };

  std::optional<SearchPage> cached(const std::string& key);
  void store(const std::string& key, const SearchPage& page, std::chrono::seconds lifetime);
  // Reserves the catalogue's next slot and waits for it.
  void keep_spacing(const StockProvider& client);
  // A request that carries the user's key follows no redirect: the key and the query never reach
  // another host. A redirect is then answered as the catalogue's own status.
  core::Result<SearchPage> exchange(const StockProvider& client, const SearchQuery& query,
                                    const ProviderRequest& request, bool carries_key);

  std::shared_ptr<const catalogue::SearchClock> clock_;
  std::size_t capacity_;
  std::mutex cache_mutex_;
  std::map<std::string, CachedPage> cache_;  // guarded by cache_mutex_
  std::mutex spacing_mutex_;
  std::map<std::string, catalogue::SearchClock::TimePoint, std::less<>>
      slots_;  // guarded by spacing_mutex_
};

// "pexels|city night|Portrait|0.0|1|24", then "|image" and "|<Style>" when they apply.
std::string search_cache_key(std::string_view provider_id, const SearchQuery& normalised);

}  // namespace zorvik::broll
