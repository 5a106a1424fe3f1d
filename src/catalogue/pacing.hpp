// How the catalogue clients pace their requests: the monotonic clock of their caches' expiry and
// of the spacing between requests (tests drive one of their own), and the count of requests a
// catalogue says are left.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

namespace zorvik::catalogue {

// The monotonic clock of the search cache's expiry and of the request spacing, and the waits of
// the spacing and the retry.
class SearchClock {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  virtual ~SearchClock() = default;
  virtual TimePoint now() const = 0;
  virtual void wait_until(TimePoint when) const = 0;
};

// The steady clock and a plain sleep.
std::shared_ptr<const SearchClock> steady_search_clock();

// The `x-ratelimit-remaining` count: visible ASCII (tab allowed), trimmed, digits after at most
// one "+", within 64 bits; nothing otherwise.
std::optional<std::uint64_t> rate_limit_count(std::optional<std::string_view> header);

}  // namespace zorvik::catalogue
