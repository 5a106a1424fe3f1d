#include "core/utf8.hpp"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zorvik::core
