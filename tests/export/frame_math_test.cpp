/*
 * Pins the arithmetic that turns seconds, picture sizes, camera moves and music levels into
 * frame-based keys. Expected values are worked out by hand, so a change in rounding or in the
 * order of the steps shows up as a changed number. The tests share only the three constant rates
 * and can run in any order. Where one function feeds another, as the level points feed the
 * envelope and the volume keys, the test runs that same chain.
 */
#include "export/frame_math.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace zorvik::exports {
namespace {

// The second member marks the 1000/1001 rates: this one runs at 30000/1001, about 29.97 frames a
// second.
constexpr FrameRate kNtsc30{30, true};
constexpr FrameRate k30{30, false};
constexpr FrameRate k25{25, false};

TEST(ExportFrameMath, SecondsAndFrames) {
  EXPECT_EQ(seconds_to_frames(1, kNtsc30), 30);
  EXPECT_EQ(seconds_to_frames(10, kNtsc30), 300);
  // 60 × 30000/1001 is 1798.2, so a minute has 1798 frames and not 1800.
  EXPECT_EQ(seconds_to_frames(60, kNtsc30), 1798);
  // 0.02 s is half a frame at 25 fps; halves round away from zero, on both sides. NaN becomes 0
  // and values too large for 64 bits stop at the limits.
  EXPECT_EQ(seconds_to_frames(0.02, k25), 1);
  EXPECT_EQ(seconds_to_frames(-0.02, k25), -1);
  EXPECT_EQ(seconds_to_frames(std::numeric_limits<double>::quiet_NaN(), k25), 0);
  EXPECT_EQ(seconds_to_frames(1e30, k25), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(seconds_to_frames(-1e30, k25), std::numeric_limits<std::int64_t>::min());
  EXPECT_DOUBLE_EQ(frames_to_seconds(30, kNtsc30), 1.001);
  EXPECT_EQ(media_frame_count(10.0, k30), 300);
  // Media length rounds down: 9.99 × 30 = 299.7 gives 299, as frame 300 would not be wholly there.
  EXPECT_EQ(media_frame_count(9.99, k30), 299);
  EXPECT_EQ(round4(1.23456), 1.2346);
  EXPECT_EQ(round4(-1.00005), -1.0001);
}

TEST(ExportFrameMath, FitScales) {
  // The side ratios are 1920/1080 = 1.7778 and 1080/1920 = 0.5625; false takes the larger, true
  // the smaller. The second value is the first divided by the smaller ratio: 1.7778 / 0.5625 =
  // 3.1605.
  EXPECT_EQ(fit_scales(false, 1080, 1920, 1920, 1080, 1), (FitScales{1.7778, 3.1605}));
  EXPECT_EQ(fit_scales(true, 1080, 1920, 1920, 1080, 1), (FitScales{0.5625, 1}));
  // Without a size there is no ratio to take, so both values fall back to the factor 1.15.
  EXPECT_EQ(fit_scales(false, 0, 0, 1920, 1080, 1.15), (FitScales{1.15, 1.15}));
  EXPECT_EQ(fit_scales(true, 1920, 1080, 1920, 1080, 1.15), (FitScales{1.15, 1.15}));
}

TEST(ExportFrameMath, PresetZoomInKeys) {
  const auto linear = motion_preset_keys(1920, 1080, 1920, 1080,
                                         {media::MotionKind::zoom_in, 1.12, std::nullopt}, 150);
  ASSERT_EQ(linear.size(), 5u);
  // Quarters of 150 frames, with 37.5 and 112.5 rounded up.
  const std::int64_t frames[] = {0, 38, 75, 113, 150};
  const double scales[] = {1, 1.03, 1.06, 1.09, 1.12};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(linear[i].frame, frames[i]);
    EXPECT_DOUBLE_EQ(linear[i].scale, scales[i]);
    EXPECT_EQ(linear[i].x, 0);
    EXPECT_EQ(linear[i].y, 0);
  }
  const auto geometric = motion_preset_keys(1920, 1080, 1920, 1080,
                                            {media::MotionKind::zoom_in, 4.0, std::nullopt}, 150);
  ASSERT_EQ(geometric.size(), 5u);
  // The larger zoom grows by an equal factor per quarter, 4^(1/4) = 1.4142, where the small one
  // above grows by equal steps of 0.03.
  const double grown[] = {1, 1.4142, 2, 2.8284, 4};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(geometric[i].scale, grown[i]);
  }
}

TEST(ExportFrameMath, PresetPanLeftMovesAcrossTheFrame) {
  const auto keys = motion_preset_keys(1920, 1080, 1920, 1080,
                                       {media::MotionKind::pan_left, 1.2, std::nullopt}, 90);
  ASSERT_EQ(keys.size(), 2u);
  // At 1.2 the picture is 1920 × 0.2 = 384 wider than the frame; half of that, 192, is the room on
  // either side.
  EXPECT_EQ(keys[0], (MotionKey{0, 1.2, -192, 0}));
  EXPECT_EQ(keys[1], (MotionKey{90, 1.2, 192, 0}));
}

TEST(ExportFrameMath, ZoomKeysStartAtFrameZeroAndHoldToTheEnd) {
  media::RangeZoom zoom;
  zoom.keys = {{0.5, 1.2, true, std::nullopt, std::nullopt}, {1.0, 1.2, true, 0.2, 0.4}};
  const auto keys = zoom_keys(1000, 1000, zoom, 60, k30);
  // Key at 0 holding the first zoom, the first key at frame 15, the focus jump at frame 30 as a
  // one-frame move (29 → 30), then the hold to frame 60.
  ASSERT_EQ(keys.size(), 4u);
  // The offset is (0.5 − focus) × size × (scale − 1). A focus of 0.4 gives 0.1 × 1000 × 0.2 = 20,
  // and 0.2 gives the 60 seen from frame 30 on. The key at frame 15 is gone because it equals its
  // neighbours.
  EXPECT_EQ(keys[0], (MotionKey{0, 1.2, 0, 20}));
  EXPECT_EQ(keys[1], (MotionKey{29, 1.2, 0, 20}));
  EXPECT_EQ(keys[2], (MotionKey{30, 1.2, 60, 20}));
  EXPECT_EQ(keys[3], (MotionKey{60, 1.2, 60, 20}));
  media::RangeZoom flat;
  flat.keys = {{0, 1.00005, false, std::nullopt, std::nullopt}};
  EXPECT_TRUE(zoom_keys(1000, 1000, flat, 60, k30).empty());
}

TEST(ExportFrameMath, TidyTurnsSameFrameKeysIntoAJumpOrAMerge) {
  // Two keys on frame 10 can't both stay, so the earlier moves to frame 9 and the change takes one
  // frame.
  EXPECT_EQ(tidy_motion_keys({{0, 1, 0, 0}, {10, 1, 0, 0}, {10, 2, 0, 0}}),
            (std::vector<MotionKey>{{0, 1, 0, 0}, {9, 1, 0, 0}, {10, 2, 0, 0}}));
  // No room for a jump: the later values win on the frame.
  EXPECT_EQ(tidy_motion_keys({{0, 1, 0, 0}, {0, 2, 0, 0}}), (std::vector<MotionKey>{{0, 2, 0, 0}}));
  // Keys equal to both neighbours go.
  EXPECT_EQ(tidy_motion_keys({{0, 1, 0, 0}, {5, 1, 0, 0}, {6, 1, 0.001, 0}, {9, 1, 0, 0}}),
            (std::vector<MotionKey>{{0, 1, 0, 0}, {9, 1, 0, 0}}));
}

TEST(ExportFrameMath, MusicDucksUnderSpeechAndFades) {
  const auto points = music_level_points(20, 0.8, 0.2, 1000, 1500, {{5, 6}});
  // The ramp down lies before the speech, so the level is already 0.2 when it starts at 5 s; the
  // ramp up comes after its end.
  EXPECT_DOUBLE_EQ(envelope_at(points, 4.75), 0.8);
  EXPECT_DOUBLE_EQ(envelope_at(points, 5), 0.2);
  EXPECT_DOUBLE_EQ(envelope_at(points, 5.5), 0.2);
  EXPECT_DOUBLE_EQ(envelope_at(points, 6), 0.2);
  EXPECT_DOUBLE_EQ(envelope_at(points, 6.6), 0.8);
  EXPECT_DOUBLE_EQ(envelope_at(points, 0), 0);
  EXPECT_DOUBLE_EQ(envelope_at(points, 20), 0);
  // Fades longer than the bed shrink in proportion: 1 s + 1.5 s on 2 s become 0.8 s + 1.2 s.
  const auto short_bed = music_level_points(2, 1, 1, 1000, 1500, {});
  // The fade in ends at 0.8 s, just where the fade out begins, so the two share the middle point.
  ASSERT_EQ(short_bed.size(), 3u);
  EXPECT_DOUBLE_EQ(short_bed[1].time, 0.8);
  EXPECT_DOUBLE_EQ(short_bed[1].level, 1);
  EXPECT_DOUBLE_EQ(envelope_at({}, 3), 1.0);
}

TEST(ExportFrameMath, PieceVolumeKeysFollowTheEnvelope) {
  const auto points = music_level_points(20, 0.8, 0.2, 1000, 1500, {{5, 6}});
  // A piece from 3 s to 9 s of the range at 30 fps.
  const auto keys = piece_volume_keys(points, 90, 270, 0, k30);
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front(), (VolumeKey{0, 0.8}));
  EXPECT_EQ(keys.back(), (VolumeKey{180, 0.8}));
  bool ducked = false;
  for (const auto& key : keys) {
    ducked = ducked || (key.frame == 60 && key.level == 0.2);  // 5 s is frame 60 of the piece
  }
  EXPECT_TRUE(ducked);
  // A flat stretch gives keys of one level.
  const auto flat = piece_volume_keys(points, 300, 360, 0, k30);
  for (const auto& key : flat) {
    EXPECT_DOUBLE_EQ(key.level, 0.8);
  }
}

}  // namespace
}  // namespace zorvik::exports
