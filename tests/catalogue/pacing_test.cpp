// A catalogue's rate-limit header read as a count, or as nothing when it is not one.
#include "catalogue/pacing.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace zorvik::catalogue {
namespace {

TEST(SearchHelpers, RateLimitHeader) {
  EXPECT_EQ(rate_limit_count(std::nullopt), std::nullopt);
  EXPECT_EQ(rate_limit_count(" +12 "), 12u);
  EXPECT_EQ(rate_limit_count("\t7"), 7u);
  EXPECT_EQ(rate_limit_count("12a"), std::nullopt);
  EXPECT_EQ(rate_limit_count("-1"), std::nullopt);
  EXPECT_EQ(rate_limit_count("++1"), std::nullopt);
  EXPECT_EQ(rate_limit_count("18446744073709551616"), std::nullopt);
  EXPECT_EQ(rate_limit_count("18446744073709551615"), 18446744073709551615u);
}

}  // namespace
}  // namespace zorvik::catalogue
