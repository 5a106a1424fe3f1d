/*
 * Checks, mostly through tables of cases, how a measured fps becomes a timebase with an NTSC flag,
 * and how frame counts turn into timecode text and back. Drop-frame labels are the delicate part:
 * they skip numbers, not frames, so formatting and parsing must agree on which labels are left
 * out.
 */
#include "export/frame_rate.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace zorvik::exports {
namespace {

TEST(ExportFrameRate, RateFromFpsSnapsToStandardRatesWithinThreePercent) {
  struct Case {
    double fps;
    FrameRate rate;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& c :
       {Case{0, {30, false}}, Case{-5, {30, false}}, Case{nan, {30, false}}, Case{inf, {30, false}},
        Case{29.97, {30, true}}, Case{30.0, {30, false}}, Case{23.98, {24, true}},
        Case{29.9, {30, true}}, Case{24.5, {24, false}}, Case{7.5, {8, false}},
        Case{12, {12, false}}, Case{240, {240, false}}, Case{5000, {1000, false}},
        Case{59.94, {60, true}}, Case{25, {25, false}}}) {
    EXPECT_EQ(rate_from_fps(c.fps), c.rate) << c.fps;
  }
}

TEST(ExportFrameRate, FpsTextAndDropFrameRule) {
  EXPECT_EQ(fps_text({30, true}), "29.97");
  EXPECT_EQ(fps_text({24, true}), "23.976");
  EXPECT_EQ(fps_text({60, true}), "59.94");
  EXPECT_EQ(fps_text({25, false}), "25");
  EXPECT_TRUE(is_drop_frame({30, true}));
  EXPECT_TRUE(is_drop_frame({60, true}));
  EXPECT_FALSE(is_drop_frame({24, true}));
  EXPECT_FALSE(is_drop_frame({30, false}));
}

TEST(ExportFrameRate, TimecodeTable) {
  struct Case {
    std::uint32_t timebase;
    bool ntsc;
    std::int64_t frames;
    bool drop;
    const char* text;
  };
  // Labels 00 and 01 are skipped at each minute not divisible by ten, so ten minutes hold 18,000 −
  // 9 × 2 = 17,982 frames. At 60 four labels are skipped. Asking for drop has no effect at a rate
  // without it, and the colon stays.
  for (const auto& c : {
           Case{30, true, 0, true, "00:00:00;00"},
           Case{30, true, 1799, true, "00:00:59;29"},
           Case{30, true, 1800, true, "00:01:00;02"},
           Case{30, true, 17981, true, "00:09:59;29"},
           Case{30, true, 17982, true, "00:10:00;00"},
           Case{30, true, 107892, true, "01:00:00;00"},
           Case{30, true, -1, true, "-00:00:00;01"},
           Case{60, true, 3600, true, "00:01:00;04"},
           Case{30, true, 1800, false, "00:01:00:00"},
           Case{30, false, 1800, true, "00:01:00:00"},
           Case{24, true, 1440, true, "00:01:00:00"},
           Case{25, false, 90000, false, "01:00:00:00"},
           Case{25, false, 25 * 3600 * 120, false, "120:00:00:00"},
       }) {
    EXPECT_EQ(format_timecode(c.timebase, c.ntsc, c.frames, c.drop), c.text) << c.frames;
  }
  // The most negative count neither overflows nor crashes.
  EXPECT_FALSE(format_timecode(30, true, std::numeric_limits<std::int64_t>::min(), true).empty());
}

TEST(ExportFrameRate, ParseTimecode) {
  // The last separator decides: a semicolon or dot means drop frame, a colon does not. An hour
  // drops 54 × 2 = 108 labels, hence 107,892 against 108,000.
  EXPECT_EQ(parse_timecode(30, true, "01:00:00;00"), 107892);
  EXPECT_EQ(parse_timecode(30, true, "01:00:00:00"), 108000);
  EXPECT_EQ(parse_timecode(30, true, " 00:01:00.02 "), 1800);
  EXPECT_EQ(parse_timecode(25, false, "00:00:01:05"), 30);
  EXPECT_EQ(parse_timecode(30, true, "+00:00:01:00"), 30);
  for (const char* bad :
       {"00:00:00", "00:00:a0:00", "00:00:60:00", "00:00:00:30", "", "   ", "00:60:00:00",
        "-1:00:00:00", "00::00:00", "00:00:00:00:00", "99999999999999999999:00:00:00"}) {
    EXPECT_FALSE(parse_timecode(30, true, bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace zorvik::exports
