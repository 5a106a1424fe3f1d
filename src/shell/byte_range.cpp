/*
 * Turns a Range header into one of three answers by cutting it at the first dash. Text that cannot
 * be read falls back to the whole file, and size only matters once the numbers have parsed.
 */
#include "shell/byte_range.hpp"

#include "core/ascii_text.hpp"
#include "core/number_text.hpp"

#include <algorithm>
#include <optional>

namespace zorvik::shell {

ByteRange parse_byte_range(std::string_view header, std::uint64_t size) {
  header = core::trim_ascii_space(header);
  constexpr std::string_view kUnit = "bytes=";
  if (!header.starts_with(kUnit) || header.find(',') != std::string_view::npos) {
    return {};
  }
  const std::string_view spec = core::trim_ascii_space(header.substr(kUnit.size()));
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) {
    return {};
  }
  const std::string_view first_text = core::trim_ascii_space(spec.substr(0, dash));
  const std::string_view last_text = core::trim_ascii_space(spec.substr(dash + 1));
  // No first number means a suffix: for 1000 bytes, "bytes=-200" gives 800 to 999, and
  // "bytes=-5000" is cut to 0 to 999.
  if (first_text.empty()) {
    const auto suffix = core::parse_whole_integer<std::uint64_t>(last_text);
    if (!suffix) {
      return {};
    }
    if (*suffix == 0 || size == 0) {
      return {ByteRange::Kind::unsatisfiable};
    }
    const std::uint64_t length = std::min(*suffix, size);
    return {ByteRange::Kind::partial, size - length, size - 1};
  }
  const auto first = core::parse_whole_integer<std::uint64_t>(first_text);
  if (!first) {
    return {};
  }
  // The test for size 0 keeps the unsigned subtraction from wrapping; such a file is then refused
  // below, as any first is at least 0.
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!last_text.empty()) {
    const auto given = core::parse_whole_integer<std::uint64_t>(last_text);
    if (!given || *given < *first) {
      return {};
    }
    // For 1000 bytes, "bytes=900-2000" gives 900 to 999.
    last = std::min(*given, last);
  }
  if (*first >= size) {
    return {ByteRange::Kind::unsatisfiable};
  }
  return {ByteRange::Kind::partial, *first, last};
}

}  // namespace zorvik::shell
