// Numbers read from a whole text (a header value, a file's line, a word of a child's output): the
// text must be the number and nothing else, as `std::from_chars` reads it. Callers trim, cut out
// the word or take off an allowed "+" first; white space, signs and prefixes are theirs to allow.
#pragma once

#include <charconv>
#include <concepts>
#include <optional>
#include <string_view>
#include <system_error>

namespace zorvik::core {

// `text` as an integer of type T in `base` (2 to 36): digits only, after a "-" for signed types.
// Nothing for an empty text, anything after the digits, or a value that T cannot hold.
template <std::integral T>
std::optional<T> parse_whole_integer(std::string_view text, int base = 10) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, base);
  if (text.empty() || error != std::errc() || stop != end) {
    return std::nullopt;
  }
  return value;
}

// `text` as a double in the general form (an optional "-", digits with an optional fraction and
// exponent, or "inf" and "nan"). Nothing for an empty text, anything after the number, or a value
// beyond the double range.
std::optional<double> parse_whole_double(std::string_view text);

}  // namespace zorvik::core
