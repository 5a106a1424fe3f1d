/*
 * Supplies one shared steady clock for pacing and reads a rate-limit header strictly, so a
 * malformed count becomes nothing instead of a wrong number.
 */
#include "catalogue/pacing.hpp"

#include "core/ascii_text.hpp"
#include "core/number_text.hpp"

#include <algorithm>
#include <thread>

namespace zorvik::catalogue {
namespace {

class SteadySearchClock final : public SearchClock {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  void wait_until(TimePoint when) const override { std::this_thread::sleep_until(when); }
};

}  // namespace

std::shared_ptr<const SearchClock> steady_search_clock() {
  static const auto clock = std::make_shared<const SteadySearchClock>();
  return clock;
}

std::optional<std::uint64_t> rate_limit_count(std::optional<std::string_view> header) {
  if (!header) {
    return std::nullopt;
  }
  for (const char c : *header) {
    // Where char is signed, bytes above 127 are negative and fall below the space, so non-ASCII is
    // refused either way.
    if (c != '\t' && (c < ' ' || c > '~')) {
      return std::nullopt;
    }
  }
  std::string_view text = core::trim_ascii_space(*header);
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  }
  // A lone "+" is empty by now, and "++12" still starts with "+", so both give nothing.
  if (text.empty() || !std::ranges::all_of(text, [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  return core::parse_whole_integer<std::uint64_t>(text);
}

}  // namespace zorvik::catalogue
