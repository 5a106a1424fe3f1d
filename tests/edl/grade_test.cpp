/*
 * Pins the exact filter text for two grade names, the empty text that "none" and an empty name
 * give, and the nullopt for a wrong-case or unknown name.
 */
#include "edl/grade.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace zorvik::edl {
namespace {

TEST(GradeFilter, NamesAreExact) {
  EXPECT_EQ(grade_filter("none"), "");
  EXPECT_EQ(grade_filter(""), "");
  EXPECT_EQ(grade_filter("vivid"), "eq=contrast=1.05:saturation=1.25");
  EXPECT_EQ(grade_filter("neutral_punch"),
            "eq=contrast=1.06:brightness=0.0:saturation=1.0,curves=master='0/0 0.25/0.23 0.75/0.77 "
            "1/1'");
  EXPECT_EQ(grade_filter("Warm"), std::nullopt);
  EXPECT_EQ(grade_filter("sepia"), std::nullopt);
}

}  // namespace
}  // namespace zorvik::edl
