/*
 * Cuts and scans valid UTF-8 text one code point at a time.
 */
#include "rorov/text.hpp"

#include "core/app_error.hpp"

namespace zorvik::rorov {

std::string first_chars(std::string_view text, std::size_t count) {
  std::string out;
  std::size_t seen = 0;
  for_each_code_point(text, [&](char32_t, std::string_view bytes) {
    // The walk cannot be stopped early, so code points past the count are visited but not copied.
    if (seen++ < count) {
      out.append(bytes);
    }
  });
  return out;
}

bool has_space_or_control(std::string_view text) {
  bool found = false;
  for_each_code_point(text, [&](char32_t cp, std::string_view) {
    found = found || is_control_char(cp) || core::is_unicode_space(cp);
  });
  return found;
}

}  // namespace zorvik::rorov
