#include "core/utf8.hpp"

#include <gtest/gtest.h>

namespace zorvik::core {
namespace {

TEST(Utf8, StrictValidity) {
  const struct {
    std::string bytes;
    bool valid;
    std::string lossy;
  } cases[] = {
      {"", true, ""},
      {"abc สวัสดี 😀", true, "abc สวัสดี 😀"},
      {"\xc0\xaf", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                    // overlong "/"
      {"\xed\xa0\x80x", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBDx"},  // surrogate half
      {"\xf4\x90\x80\x80", false,
       "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // past U+10FFFF
      {"a\xe0\xb8", false, "a\xEF\xBF\xBD"},                 // cut short: one replacement
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(utf8_lossy(c.bytes), c.lossy) << c.bytes;
  }
}

TEST(Utf8, TruncationCountsCodePoints) {
  EXPECT_EQ(utf8_truncate_with_ellipsis("กขค", 3), "กขค");
  EXPECT_EQ(utf8_truncate_with_ellipsis("กขคง", 3), "กข…");
  EXPECT_EQ(utf8_truncate_with_ellipsis("abcd", 1), "…");
  EXPECT_EQ(utf8_truncate_with_ellipsis("abcd", 0), "");
}

}  // namespace
}  // namespace zorvik::core
