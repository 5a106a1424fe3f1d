// Cut picking, shot statistics and shot looks on series and stacks made in the test.
#include "reference/cuts/shot_cuts.hpp"
#include "reference/frames/frame_analysis.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zorvik::reference {
namespace {

// A difference series that is zero except at the given indices. Each index must be below n, since
// the write is unchecked; if an index is repeated, the last value stays.
std::vector<double> series(std::size_t n,
                           std::initializer_list<std::pair<std::size_t, double>> at) {
  std::vector<double> d(n, 0.0);
  for (const auto& [i, v] : at) {
    d[i] = v;
  }
  return d;
}

// One solid frame per colour, three bytes a pixel in r, g, b order, with frame f at f / rate
// seconds. The rate must not be zero. A side of 8 gives 192 bytes a frame.
RgbFrames flat_frames(const std::vector<Rgb>& colours, double rate, std::uint32_t side = 8) {
  RgbFrames rgb;
  rgb.width = side;
  rgb.height = side;
  for (std::size_t f = 0; f < colours.size(); ++f) {
    for (std::uint32_t p = 0; p < side * side; ++p) {
      rgb.data.push_back(static_cast<char>(colours[f].r));
      rgb.data.push_back(static_cast<char>(colours[f].g));
      rgb.data.push_back(static_cast<char>(colours[f].b));
    }
    rgb.times.push_back(static_cast<double>(f) / rate);
  }
  return rgb;
}

TEST(Percentile, NearestRankOfTheFiniteValues) {
  const std::vector<double> values{4, NAN, 1, INFINITY, 3, 2};
  // The NaN and the infinity are dropped first; an even count has no middle value, and the upper
  // one is taken rather than the mean 2.5.
  EXPECT_EQ(percentile(values, 0.5), 3);  // of 1..4 the upper middle
  EXPECT_EQ(percentile(values, 0.0), 1);
  // A fraction above 1 is held at the largest value instead of reading past the end.
  EXPECT_EQ(percentile(values, 7.0), 4);
  EXPECT_EQ(percentile(std::vector<double>{NAN}, 0.5), 0);
  EXPECT_EQ(hex_color(Rgb{255, 10, 0}), "#FF0A00");
  EXPECT_EQ(round2(-0.001), 0.0);
  // Needed beside the line above, because -0.0 == 0.0 is true and the comparison alone would let a
  // negative zero through.
  EXPECT_FALSE(std::signbit(round2(-0.001)));
  // 2.675 has no exact binary form and is stored slightly below the half; the tiny addition puts
  // it clearly above.
  EXPECT_EQ(round2(2.675 + 1e-9), 2.68);
}

TEST(PickCuts, AcceptsOnlySharpIsolatedPeaks) {
  struct Case {
    const char* name;
    std::vector<double> d;
    double fps;
    std::vector<std::size_t> cuts;
  };
  // At 30 fps a series of 100 takes cuts from index 9 to 91, and after a cut at 20 the next may
  // come at 28 but not at 27. Of two equal peaks close together the earlier wins. The slow change
  // peaks at 9, well over the floor of 3, and is still no cut because its neighbours are high too.
  const std::vector<Case> cases = {
      {"a hard cut at the floor", series(100, {{50, 3.0}}), 25, {50}},
      {"below the floor", series(100, {{50, 2.9}}), 25, {}},
      {"a change spread over frames",
       series(100, {{44, 3}, {45, 5}, {46, 7}, {47, 9}, {48, 9}, {49, 9}, {50, 7}, {51, 5}}),
       25,
       {}},
      {"two equal peaks two apart", series(100, {{50, 10}, {52, 10}}), 25, {50}},
      {"30 fps: below the margin", series(100, {{8, 10}}), 30, {}},
      {"30 fps: at the margin", series(100, {{9, 10}}), 30, {9}},
      {"30 fps: last index allowed", series(100, {{91, 10}}), 30, {91}},
      {"30 fps: past the end margin", series(100, {{92, 10}}), 30, {}},
      {"30 fps: too close after a cut", series(100, {{20, 10}, {27, 10}}), 30, {20}},
      {"30 fps: far enough", series(100, {{20, 10}, {28, 10}}), 30, {20, 28}},
      {"no frame rate counts as 25", series(100, {{50, 5}}), 0, {50}},
      {"one frame", series(1, {}), 25, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pick_cuts(c.d, c.fps), c.cuts) << c.name;
  }
}

TEST(ShotStats, ShotLengthsFromTheCutTimes) {
  // Cuts are frame indices, turned into seconds by the frame rate: 125 / 25 = 5. Three cuts in 20
  // s make 9 a minute.
  const std::vector<std::size_t> cuts{125, 250, 375};
  const auto shots = shot_stats(cuts, 25, 20);
  EXPECT_EQ(shots.stats.cuts, 3u);
  EXPECT_EQ(shots.stats.shots, 4u);
  EXPECT_EQ(shots.stats.cuts_per_min, 9);
  EXPECT_EQ(shots.stats.avg_shot_sec, 5);
  EXPECT_EQ(shots.stats.median_shot_sec, 5);
  EXPECT_EQ(shots.stats.times, (std::vector<double>{5, 10, 15}));
  EXPECT_EQ(shots.stats.confidence, Confidence::medium);

  const auto none = shot_stats({}, 25, 9.99).stats;
  EXPECT_EQ(none.cuts, 0u);
  EXPECT_EQ(none.shots, 1u);
  EXPECT_EQ(none.cuts_per_min, 0);
  EXPECT_TRUE(none.times.empty());
  // Without a cut the whole clip is one shot, so all four lengths equal the duration and none is
  // zero.
  for (const double length :
       {none.avg_shot_sec, none.median_shot_sec, none.shortest_shot_sec, none.longest_shot_sec}) {
    EXPECT_EQ(length, 9.99);
  }
  EXPECT_EQ(none.confidence, Confidence::low);
  // Ten seconds is the first length that lifts a clip without cuts out of low confidence; 9.99
  // above is just short of it.
  EXPECT_EQ(shot_stats({}, 25, 10).stats.confidence, Confidence::medium);

  std::vector<std::size_t> many;
  for (std::size_t i = 1; i <= 350; ++i) {
    many.push_back(i * 10);
  }
  const auto lots = shot_stats(many, 25, 200);
  EXPECT_EQ(lots.stats.cuts, 350u);
  // The list in the stats stops at 300 entries while the count stays true. Work that needs every
  // cut has to use cut_times, which keeps all 350.
  EXPECT_EQ(lots.stats.times.size(), 300u);
  EXPECT_EQ(lots.cut_times.size(), 350u);
}

TEST(ShotLooks, CountsLooksAndTheirChanges) {
  const Rgb red{220, 20, 20};
  const Rgb blue{20, 20, 220};
  // One look cut twice: every cut is a jump cut.
  const auto same =
      shot_looks(flat_frames(std::vector<Rgb>(12, red), 4), std::vector<double>{1, 2}, 3);
  EXPECT_EQ(same.looks, 1u);
  EXPECT_EQ(same.other_share, 0);
  EXPECT_FALSE(same.present);
  EXPECT_EQ(same.look_changes, 0u);
  EXPECT_EQ(same.jump_cuts, 2u);
  EXPECT_EQ(same.confidence, Confidence::medium);

  // A presenter, b-roll of another colour for a fifth of the time, the presenter again.
  std::vector<Rgb> frames(8, red);
  frames.insert(frames.end(), 4, blue);
  frames.insert(frames.end(), 8, red);
  // At 4 frames a second the shots last 2, 1 and 2 s. The return to red is a change but not a new
  // look, and blue holds 1 of 5 s, hence 0.2.
  const auto alternating = shot_looks(flat_frames(frames, 4), std::vector<double>{2, 3}, 5);
  EXPECT_EQ(alternating.looks, 2u);
  EXPECT_EQ(alternating.look_changes, 2u);
  EXPECT_EQ(alternating.jump_cuts, 0u);
  EXPECT_EQ(alternating.other_share, 0.2);
  EXPECT_TRUE(alternating.present);

  // A shot between two colour frames takes the frame nearest its middle.
  const auto between = shot_looks(flat_frames({red, blue}, 1), std::vector<double>{0.2, 0.9}, 2);
  EXPECT_EQ(between.looks, 2u);

  const auto empty = shot_looks(RgbFrames{}, std::vector<double>{1}, 3);
  EXPECT_EQ(empty.looks, 0u);
  EXPECT_EQ(empty.jump_cuts, 0u);
  EXPECT_EQ(empty.look_changes, 0u);
  EXPECT_FALSE(empty.present);
  // With no frames the share is 1 although nothing was seen, so the share means something only
  // together with looks or present.
  EXPECT_EQ(empty.other_share, 1);
  EXPECT_EQ(empty.confidence, Confidence::low);
}

// One byte a pixel, all at level 100, with frame f starting at byte f × side × side. Tests paint
// their changes over this even ground.
GrayFrames gray_stack(std::size_t frames, std::uint32_t side, double fps) {
  GrayFrames gray;
  gray.width = side;
  gray.height = side;
  gray.fps = fps;
  gray.data.assign(frames * side * side, static_cast<char>(100));
  return gray;
}

TEST(FrameDifferences, RowsOfTheCaptionBandTakeNoPart) {
  // From frame 30 on, rows 8..31 change (six of the eight bands of blocks, so the 60th percentile
  // of the blocks sees it).
  GrayFrames gray = gray_stack(60, 32, 25);
  // The rows stay at 250 to the end, so only the step from frame 29 to 30 differs and the series
  // has a single peak.
  for (std::size_t f = 30; f < 60; ++f) {
    for (std::size_t y = 8; y < 32; ++y) {
      for (std::size_t x = 0; x < 32; ++x) {
        gray.data[f * 32 * 32 + y * 32 + x] = static_cast<char>(250);
      }
    }
  }
  // An empty mask leaves every row in the comparison.
  const std::vector<bool> none;
  const auto whole = frame_differences(gray, none);
  // The first frame has none before it to compare with, and its place is kept as 0 so that an
  // index in the series is also a frame index.
  EXPECT_EQ(whole[0], 0);
  EXPECT_GT(whole[30], 3.0);
  EXPECT_EQ(pick_cuts(whole, 25), (std::vector<std::size_t>{30}));

  // A caption band 0.25..1.0, widened by 0.02: rows from floor(0.23 × 32) = 7 on.
  CaptionStats caption;
  caption.found = true;
  caption.band_top = 0.25;
  caption.band_bottom = 1.0;
  const auto mask = caption_row_mask(caption, 32);
  EXPECT_FALSE(mask[6]);
  EXPECT_TRUE(mask[7]);
  EXPECT_TRUE(mask[31]);
  // Only rows 0 to 6 are left, and they never change, so the difference is exactly 0 and the cut
  // at frame 30 disappears.
  const auto masked = frame_differences(gray, mask);
  EXPECT_EQ(masked[30], 0);
  EXPECT_TRUE(pick_cuts(masked, 25).empty());
  // Without a caption the mask still has one entry per row, all false, so it can be passed on as
  // it is.
  EXPECT_EQ(caption_row_mask(CaptionStats{}, 32), std::vector<bool>(32, false));
}

TEST(FrameAnalysis, EmptyStacksStillGiveEveryRecord) {
  GrayFrames gray;
  gray.fps = 25;
  // Stacks with no frames and zero width must not lead to a division by zero or an index into
  // nothing. The duration is passed separately, so the single shot still gets its 12.5 s.
  const auto analysis = analyze_reference_frames(gray, RgbFrames{}, 12.5, 1, 1);
  EXPECT_EQ(analysis.cuts.shots, 1u);
  EXPECT_EQ(analysis.cuts.longest_shot_sec, 12.5);
  EXPECT_EQ(analysis.broll.looks, 0u);
  EXPECT_EQ(analysis.zoom.events, 0u);
  EXPECT_TRUE(analysis.palette.empty());
  EXPECT_EQ(analysis.look.grade, "original");
  EXPECT_EQ(analysis.look.brightness, 0);
  // Low confidence is what marks the look's neutral values as not measured.
  EXPECT_EQ(analysis.look.confidence, Confidence::low);
  EXPECT_FALSE(analysis.caption.found);
}

}  // namespace
}  // namespace zorvik::reference
