/*
 * Lower-cases UTF-8 text by decoding it into ICU's own string type, mapping it there without any
 * language's special rules, and encoding it back.
 */
#include "core/unicode_case.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdint>

namespace zorvik::core {

std::string unicode_lower(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  unicode.toLower(icu::Locale::getRoot());
  std::string out;
  unicode.toUTF8String(out);
  return out;
}

}  // namespace zorvik::core
