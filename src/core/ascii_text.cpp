/*
 * Lower-cases and trims text byte by byte, without a locale or UTF-8 decoding.
 */
#include "core/ascii_text.hpp"

namespace zorvik::core {

std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = ascii_lower(c);
  }
  return out;
}

// The result points into the caller's text, which must outlive it; all-white-space input gives an
// empty view.
std::string_view trim_ascii_space(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && is_ascii_space(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace zorvik::core
