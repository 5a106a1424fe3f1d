#include "core/ascii_text.hpp"

#include <gtest/gtest.h>

namespace zorvik::core {
namespace {

TEST(AsciiText, LowerCasesOnlyAsciiLetters) {
  EXPECT_EQ(ascii_lower("Rate_LIMIT_error 429"), "rate_limit_error 429");
  // Thai text and other non-ASCII bytes pass through untouched.
  EXPECT_EQ(ascii_lower("ÄB สวัสดี"), "Äb สวัสดี");
  EXPECT_EQ(ascii_lower(""), "");
}

TEST(AsciiText, ComparesWithoutAsciiCase) {
  EXPECT_TRUE(ascii_equal_nocase("Content-Type", "content-TYPE"));
  EXPECT_TRUE(ascii_equal_nocase("ABCDEF0123", "abcdef0123"));
  EXPECT_TRUE(ascii_equal_nocase("", ""));
  EXPECT_FALSE(ascii_equal_nocase("abc", "abcd"));
  EXPECT_FALSE(ascii_equal_nocase("[", "{"));  // 0x5B and 0x7B differ by the case bit only
  EXPECT_FALSE(ascii_equal_nocase("Ä", "ä"));
}

TEST(AsciiText, TrimsTheSixCWhiteSpaceCharacters) {
  const struct {
    std::string_view text;
    std::string_view trimmed;
  } cases[] = {
      {" \t\r\n\f\vdata: x \t\r\n\f\v", "data: x"},
      {"  inner  space  ", "inner  space"},
      {" \t\n", ""},
      {"", ""},
      // No-break space is Unicode white space, not ASCII: kept.
      {"\xc2\xa0x\xc2\xa0", "\xc2\xa0x\xc2\xa0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_ascii_space(c.text), c.trimmed) << c.text;
  }
}

}  // namespace
}  // namespace zorvik::core
