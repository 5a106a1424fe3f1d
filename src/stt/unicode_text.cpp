/*
 * Walks UTF-8 text with U8_NEXT, which moves the index by at least one byte per step, so the loop
 * ends even on ill-formed input.
 */
#include "stt/unicode_text.hpp"

#include <unicode/utf8.h>

#include <cstdint>

namespace zorvik::stt {

std::u32string utf8_code_points(std::string_view text) {
  std::u32string out;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t i = 0;
  while (i < length) {
    UChar32 cp = 0;
    U8_NEXT(bytes, i, length, cp);
    out.push_back(cp < 0 ? U'\uFFFD' : static_cast<char32_t>(cp));
  }
  return out;
}

}  // namespace zorvik::stt
