/*
 * Pins down text-to-number parsing: the whole text has to be one number that fits the asked type,
 * or the result is nullopt. Tables hold the plain cases, and single checks cover signs, base 16,
 * infinity and NaN.
 */
#include "core/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>

namespace zorvik::core {
namespace {

TEST(NumberText, IntegersTakeTheWholeTextOrNothing) {
  const struct {
    std::string_view text;
    std::optional<std::uint64_t> value;
  } cases[] = {
      {"0", 0},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},  // one past the largest
      {"", std::nullopt},
      {"12 ", std::nullopt},
      {" 12", std::nullopt},
      {"12kB", std::nullopt},
      {"+12", std::nullopt},  // a "+" is the caller's to take off
      {"-1", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_whole_integer<std::uint64_t>(c.text), c.value) << c.text;
  }
  // One step each side of the edge: -2147483648 is INT32_MIN and fits, 2147483648 is one past
  // INT32_MAX.
  EXPECT_EQ(parse_whole_integer<std::int32_t>("-2147483648"), INT32_MIN);
  EXPECT_EQ(parse_whole_integer<std::int32_t>("2147483648"), std::nullopt);
  EXPECT_EQ(parse_whole_integer<std::uint16_t>("10dE", 16), 0x10de);
  EXPECT_EQ(parse_whole_integer<std::uint16_t>("0x10de", 16), std::nullopt);
  // Hex 10000 is 65536, one past the 16-bit limit of 65535.
  EXPECT_EQ(parse_whole_integer<std::uint16_t>("10000", 16), std::nullopt);
}

TEST(NumberText, DoublesTakeTheGeneralFormOfTheWholeText) {
  EXPECT_EQ(parse_whole_double("-12.5e1"), -125.0);
  EXPECT_EQ(parse_whole_double(".5"), 0.5);
  EXPECT_TRUE(std::isinf(*parse_whole_double("inf")));
  // NaN is unequal even to itself, so EXPECT_EQ could not check it.
  EXPECT_TRUE(std::isnan(*parse_whole_double("nan")));
  // 1e999 is beyond the largest double, about 1.8e308, and is refused rather than turned into the
  // infinity that "inf" gives.
  for (const std::string_view text : {"", "1.5 ", "1.5s", "+1", "0x1p3", "1e999"}) {
    EXPECT_EQ(parse_whole_double(text), std::nullopt) << text;
  }
}

}  // namespace
}  // namespace zorvik::core
