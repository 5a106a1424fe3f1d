/*
 * Checks that spans are cut to the range from 0 to the total, sorted, and joined across short
 * gaps, while empty or non-finite ones vanish.
 */
#include "edl/speech_spans.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zorvik::edl {
namespace {

TEST(SpeechSpans, AreClampedSortedAndMerged) {
  struct Case {
    const char* name;
    std::vector<TimeSpan> spans;
    double total;
    std::vector<TimeSpan> merged;
  };
  const Case cases[] = {
      {"close spans join", {{3, 4}, {1, 2}}, 10, {{1, 4}}},
      {"1.2 s apart stay apart", {{1, 2}, {3.2, 4}}, 10, {{1, 2}, {3.2, 4}}},
      {"clamped at 0", {{-0.5, 0.4}}, 10, {{0, 0.4}}},
      {"cut at the total", {{8, 12}}, 10, {{8, 10}}},
      {"empty and non-finite dropped", {{5, 5}, {NAN, 2}, {6, INFINITY}}, 10, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(clamp_merge_spans(c.spans, c.total), c.merged) << c.name;
  }
  // 300 spans 2 s apart stay apart at 1.15 s, which leaves too many: at 2.3 s they all join.
  std::vector<TimeSpan> many;
  // The silence between neighbours is 1.5 s, which lies between the two joining distances. The
  // last span, i=299, ends at 598.5.
  for (int i = 0; i < 300; ++i) {
    many.push_back({2.0 * i, 2.0 * i + 0.5});
  }
  EXPECT_EQ(clamp_merge_spans(many, 1000), (std::vector<TimeSpan>{{0, 598.5}}));
}

}  // namespace
}  // namespace zorvik::edl
