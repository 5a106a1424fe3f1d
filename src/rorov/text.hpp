// Small text rules shared by the client's readers: code points of valid UTF-8, the control
// characters the service's texts must not carry, and cuts at a number of characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvik::rorov {

// Calls `visit(code point, its bytes)` for each code point of valid UTF-8 text.
template <typename Visit>
void for_each_code_point(std::string_view text, Visit visit) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    length = length < text.size() - i ? length : text.size() - i;
    char32_t cp = length == 1 ? lead : static_cast<char32_t>(lead & (0x7F >> length));
    for (std::size_t k = 1; k < length; ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    }
    visit(cp, text.substr(i, length));
    i += length;
  }
}

// Below U+0020, or U+007F to U+009F.
constexpr bool is_control_char(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// The first `count` code points of valid UTF-8 text.
std::string first_chars(std::string_view text, std::size_t count);

// True when the text holds Unicode white space or a control character.
bool has_space_or_control(std::string_view text);

}  // namespace zorvik::rorov
