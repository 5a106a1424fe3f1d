#include "shell/byte_range.hpp"

#include "core/ascii_text.hpp"

#include <algorithm>
#include <charconv>
#include <optional>

namespace zorvik::shell {
namespace {

std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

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
  if (first_text.empty()) {
    const auto suffix = parse_number(last_text);
    if (!suffix) {
      return {};
    }
    if (*suffix == 0 || size == 0) {
      return {ByteRange::Kind::unsatisfiable};
    }
    const std::uint64_t length = std::min(*suffix, size);
    return {ByteRange::Kind::partial, size - length, size - 1};
  }
  const auto first = parse_number(first_text);
  if (!first) {
    return {};
  }
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!last_text.empty()) {
    const auto given = parse_number(last_text);
    if (!given || *given < *first) {
      return {};
    }
    last = std::min(*given, last);
  }
  if (*first >= size) {
    return {ByteRange::Kind::unsatisfiable};
  }
  return {ByteRange::Kind::partial, *first, last};
}

}  // namespace zorvik::shell
