/*
 * Checks the small time and text helpers at their edges: rounding and times before 1970, leading
 * zeros in hexadecimal, and Windows path prefixes.
 */
#include "core/clock.hpp"

#include <gtest/gtest.h>

#include <array>

namespace zorvik::core {
namespace {

TEST(Clock, UnixMillisRoundsDownAndStopsAt1970) {
  using namespace std::chrono;
  const system_clock::time_point epoch{};
  // 1,999,900 microseconds are 1999.9 milliseconds; rounding to the nearest would give 2000.
  EXPECT_EQ(unix_millis(epoch + duration_cast<system_clock::duration>(microseconds(1'999'900))),
            1999u);
  EXPECT_EQ(unix_millis(epoch), 0u);
  // The result is unsigned, so a time before 1970 must give 0 instead of wrapping to a huge
  // number.
  EXPECT_EQ(unix_millis(epoch - seconds(5)), 0u);
  EXPECT_GT(unix_millis_now(), 1'700'000'000'000u);
  EXPECT_GT(now_unix_secs(), 1'700'000'000u);
}

TEST(Clock, ToHexIsLowerCaseWithoutSeparators) {
  // 0x00 and 0x10 show that both digits of a byte are kept: "00" and "10", not "0".
  const std::array<unsigned char, 3> bytes = {0x00, 0xAB, 0x10};
  EXPECT_EQ(to_hex(bytes), "00ab10");
  EXPECT_EQ(to_hex(std::string_view()), "");
}

TEST(Clock, StripVerbatimPrefix) {
  const struct {
    std::string_view in;
    std::string_view out;
  } cases[] = {
      {R"(\\?\C:\Users\a\v.mp4)", R"(C:\Users\a\v.mp4)"},
      {R"(\\?\UNC\server\share\v.mp4)", R"(\\server\share\v.mp4)"},
      {R"(\\?\unc\server\share)", R"(unc\server\share)"},  // the network prefix is case-exact
      {"/home/a/v.mp4", "/home/a/v.mp4"},
      {R"(\\server\share)", R"(\\server\share)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(strip_verbatim_prefix(c.in), c.out) << c.in;
  }
}

}  // namespace
}  // namespace zorvik::core
