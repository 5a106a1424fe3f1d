// ASCII-only text helpers for protocol words (header values, error codes, event data), where only
// the ASCII letters and the C white-space characters count and every other byte is kept as is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvik::core {

// `c` turned into a–z when it is one of A–Z; every other byte unchanged.
constexpr char ascii_lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `c` is a space, tab, line feed, carriage return, form feed or vertical tab: the C
// white-space characters, which protocol words are separated and trimmed by.
constexpr bool is_ascii_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// `text` with A–Z turned into a–z; other bytes, UTF-8 sequences included, are unchanged.
std::string ascii_lower(std::string_view text);

// Whether `a` and `b` are the same once both are ASCII lower-cased (header names, file
// extensions, hexadecimal digests).
constexpr bool ascii_equal_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) {
      return false;
    }
  }
  return true;
}

// `text` without leading and trailing `is_ascii_space` characters.
std::string_view trim_ascii_space(std::string_view text);

}  // namespace zorvik::core
