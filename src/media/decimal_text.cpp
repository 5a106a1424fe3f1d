/*
 * Parses and prints decimal numbers with `std::from_chars` and `std::to_chars`, which do not
 * depend on the locale. The parsers strip one sign themselves, check how the rest starts, and then
 * demand that the conversion used up the whole text. Failure is an empty optional, so zero stays a
 * real result.
 */
#include "media/decimal_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace zorvik::media {
namespace {

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

}  // namespace

std::optional<std::uint64_t> parse_decimal_u64(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
  }
  // With one "+" gone, a digit must come next, so "", "+", "++5" and "-5" all give nothing.
  if (text.empty() || !is_digit(text.front())) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // `from_chars` stops without error at the first foreign character: "12x" yields 12 with `end` at
  // the "x", and only the comparison of `end` refuses it.
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

std::optional<std::uint32_t> parse_decimal_u32(std::string_view text) {
  const auto value = parse_decimal_u64(text);
  // 4294967295 is accepted and 4294967296 is refused, where a bare cast would wrap it to 0.
  if (!value || *value > std::numeric_limits<std::uint32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(*value);
}

std::optional<std::int64_t> parse_decimal_i64(std::string_view text) {
  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || !is_digit(text.front())) {
    return std::nullopt;
  }
  // Read unsigned, because the magnitude of the smallest value, 9223372036854775808, is one more
  // than an int64 can hold.
  std::uint64_t magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (!negative) {
    if (magnitude > kMax) {
      return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > kMax + 1) {
    return std::nullopt;
  }
  // The smallest value is returned directly, since its magnitude has no positive int64 to negate.
  return magnitude == kMax + 1 ? std::numeric_limits<std::int64_t>::min()
                               : -static_cast<std::int64_t>(magnitude);
}

std::optional<double> parse_decimal_f64(std::string_view text) {
  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // from_chars would also take "inf", "nan" and a second sign; a number starts with a digit or
  // a point followed by a digit.
  if (text.empty() ||
      !(is_digit(text.front()) || (text.front() == '.' && text.size() > 1 && is_digit(text[1])))) {
    return std::nullopt;
  }
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // "0x10" stops at the "x" after reading 0, so the `end` test refuses it; "1e999" fails as out of
  // range.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return negative ? -value : value;
}

std::string shortest_decimal(double value) {
  // Fixed notation can be long: the largest double has 309 digits before the point, and tiny ones
  // need over 300 after it.
  std::array<char, 400> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  if (error != std::errc()) {
    return "0";
  }
  return std::string(buffer.data(), end);
}

}  // namespace zorvik::media
