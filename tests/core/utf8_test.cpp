#include "core/utf8.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

// Cuts fall between user-perceived characters, as the page's segmenter counts them: an emoji
// sequence joined by ZWJs, a flag's two regional indicators and a Thai letter's marks stay whole.
TEST(Utf8, CutsKeepGraphemeClustersWhole) {
  const std::string family = "\U0001F468\u200D\U0001F469\u200D\U0001F467";  // 5 code points
  const std::string flag = "\U0001F1F9\U0001F1ED";                          // 2, 8 bytes
  EXPECT_EQ(utf8_truncate_with_ellipsis("ab" + family + "cd", 5), "ab…");
  EXPECT_EQ(utf8_truncate_with_ellipsis("ab" + family + "cd", 8), "ab" + family + "…");
  EXPECT_EQ(utf8_truncate_with_ellipsis(flag + flag + flag, 4), flag + "…");
  EXPECT_EQ(utf8_truncate_with_ellipsis("กิกิ", 3), "กิ…");
  EXPECT_EQ(cut_at_char_boundary("ab" + flag + flag, 14), "ab" + flag);
  EXPECT_EQ(cut_at_char_boundary("ab" + family, 2 + 4 + 3 + 2), "ab");
  // One cluster longer than the limit is cut at its code points, not dropped whole.
  std::string marked = "a";
  for (int i = 0; i < 10; ++i) {
    marked += "\u0301";
  }
  EXPECT_EQ(utf8_truncate_with_ellipsis(marked, 3), "a\u0301…");
  EXPECT_EQ(grapheme_floor("ab" + flag + flag, 14), 10u);
  EXPECT_EQ(grapheme_ceil("ab" + flag + flag, 14), 18u);
  EXPECT_EQ(grapheme_ceil("ab" + flag + flag, 10), 10u);
}

TEST(Utf8, NextCodePointWalksEveryLength) {
  const std::string text = "aก\u00e9😀";
  std::vector<char32_t> seen;
  for (std::size_t i = 0; i < text.size();) {
    seen.push_back(next_code_point(text, i));
  }
  EXPECT_EQ(seen, (std::vector<char32_t>{U'a', U'ก', U'\u00e9', U'😀'}));

  // A sequence cut short by the end steps beyond the text, so a walk up to its size stops.
  const std::string cut = "a\xe0\xb8";
  std::size_t i = 1;
  next_code_point(std::string_view(cut), i);
  EXPECT_GT(i, cut.size());
}

TEST(Utf8, EncoderWritesEachLengthAndNeverAnInvalidSequence) {
  std::string out;
  for (const char32_t cp :
       {U'a', U'\u00e9', U'ก', U'😀', char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF},
        char32_t{0x800}, char32_t{0xFFFF}, char32_t{0x10000}, char32_t{0x10FFFF}}) {
    out.clear();
    append_utf8(out, cp);
    std::size_t i = 0;
    ASSERT_TRUE(is_valid_utf8(out)) << static_cast<std::uint32_t>(cp);
    EXPECT_EQ(next_code_point(out, i), cp);
    EXPECT_EQ(i, out.size());
  }
  // A lone surrogate or a value past U+10FFFF is no character: it is written as U+FFFD.
  for (const char32_t cp : {char32_t{0xD800}, char32_t{0xDFFF}, char32_t{0x110000}}) {
    out.clear();
    append_utf8(out, cp);
    EXPECT_EQ(out, "\uFFFD") << static_cast<std::uint32_t>(cp);
  }
}

}  // namespace
}  // namespace zorvik::core
