/*
 * Turns whole text into a double through `std::from_chars`, whatever the locale.
 */
#include "core/number_text.hpp"

namespace zorvik::core {

std::optional<double> parse_whole_double(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // "1.5x" parses as 1.5 without error; only `stop != end` rejects it.
  if (text.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

}  // namespace zorvik::core
