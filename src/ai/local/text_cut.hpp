// Cutting valid UTF-8 text to a number of characters (code points), never inside one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zorvik::ai::local {

inline std::string first_chars(std::string_view text, std::size_t count) {
  std::size_t cut = 0;
  for (std::size_t taken = 0; cut < text.size() && taken < count; ++taken) {
    ++cut;
    while (cut < text.size() && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) {
      ++cut;
    }
  }
  return std::string(text.substr(0, cut));
}

}  // namespace zorvik::ai::local
