/*
 * Checks that escapes decode to raw bytes, UTF-8 sequences included, and that bad input yields no
 * value.
 */
#include "shell/percent_decode.hpp"

#include <gtest/gtest.h>

namespace zorvik::shell {
namespace {

TEST(PercentDecode, EscapesAndRefusals) {
  EXPECT_EQ(percent_decode("%2Fhome%2Fuser%2Fclip%20one.mp4"), "/home/user/clip one.mp4");
  EXPECT_EQ(percent_decode("/tmp/%E0%B8%84"), "/tmp/\xE0\xB8\x84");
  EXPECT_EQ(percent_decode("plain"), "plain");
  EXPECT_FALSE(percent_decode("%2").has_value());
  EXPECT_FALSE(percent_decode("%zz").has_value());
  // Valid hex, yet refused: a zero byte would end a C path early.
  EXPECT_FALSE(percent_decode("/tmp/a%00b").has_value());
}

}  // namespace
}  // namespace zorvik::shell
