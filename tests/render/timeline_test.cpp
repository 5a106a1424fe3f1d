/*
 * Checks the arithmetic that puts an edit on whole frames and audio samples, and the builders that
 * turn its extra files into numbered ffmpeg inputs. Segment lengths become frame and sample
 * counts, their running sums give the cuts, and transitions and freezes are then placed against
 * those frames. The builders share one argument list and one counter, so the order of the calls
 * decides the number of each input.
 */
#include "render/timeline.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zorvik::render {
namespace {

using Args = std::vector<std::string>;

// Rates close to an NTSC one become the exact fraction over 1001. Others are rounded to three
// decimals, so 12.3456 gives 12.346.
TEST(Timeline, SnapsNtscRatesAndRoundsTheRest) {
  EXPECT_DOUBLE_EQ(snap_fps(29.97), 30000.0 / 1001.0);
  EXPECT_DOUBLE_EQ(snap_fps(23.98), 24000.0 / 1001.0);
  EXPECT_DOUBLE_EQ(snap_fps(59.94), 60000.0 / 1001.0);
  EXPECT_DOUBLE_EQ(snap_fps(25), 25);
  EXPECT_DOUBLE_EQ(snap_fps(12.3456), 12.346);
}

TEST(Timeline, SegmentsGetWholeFramesAndSamplesThatNeverDrift) {
  EXPECT_EQ(segment_lengths({{1, 2}, {5, 7}, {0, 3}}), (std::vector<double>{1, 2, 3}));

  // A third of a second at 30 fps is 10 frames, and 16000 samples at 48 kHz.
  const auto thirds = quantise_segments({1.0 / 3, 1.0 / 3, 1.0 / 3}, 30);
  EXPECT_EQ(thirds, (std::vector<SegmentTiming>(3, SegmentTiming{16000, 10})));

  // At 29.97 the running sample count follows the running frame count: 10 frames are 16016
  // samples, 20 frames 32032, so each segment gets the difference.
  const auto ntsc = quantise_segments({1.0 / 3, 1.0 / 3}, 29.97);
  ASSERT_EQ(ntsc.size(), 2u);
  EXPECT_EQ(ntsc[0].frames, 10u);
  EXPECT_EQ(ntsc[0].samples + ntsc[1].samples, 32032u);

  // A segment of no length still gets a frame; the running count keeps the next on its grid.
  const auto tiny = quantise_segments({0, 1, -2}, 25);
  // The zero segment takes frame 1. The next ends at 1 s, which is frame 25 of the running count,
  // so it gets 24. The negative length counts as empty and again gets the minimum of one.
  EXPECT_EQ(tiny[0].frames, 1u);
  EXPECT_EQ(tiny[1].frames, 24u);
  EXPECT_EQ(tiny[2].frames, 1u);
  EXPECT_EQ(total_frames(tiny), 26u);

  // The three ranges of 1, 2 and 3 s at 30 fps.
  const auto three = quantise_segments({1, 2, 3}, 30);
  EXPECT_EQ(total_frames(three), 180u);
  EXPECT_EQ(three[2].samples, 144000u);
  // Cuts are the frames where a following segment begins: 30, then 30 + 60 = 90. The end at 180 is
  // not a cut.
  EXPECT_EQ(cut_frames(three, 180), (std::vector<std::uint64_t>{30, 90}));
}

TEST(Timeline, TransitionsLandOnCutsNearbyAndNotAtTheEdges) {
  const auto timings = quantise_segments({2, 2, 2}, 25);
  const auto total = total_frames(timings);
  const auto cuts = cut_frames(timings, total);
  ASSERT_EQ(cuts, (std::vector<std::uint64_t>{50, 100}));
  // At 25 fps, 2.04 s is frame 51, one away from the cut, while 2.2 s is frame 55 and too far to
  // be pulled. 1.97 s also lands on 50, where the whip listed earlier keeps the place.
  const std::vector<Transition> transitions{
      {2.04, TransitionKind::whip, TransitionStrength::strong},  // pulled onto the cut at 50
      {2.2, TransitionKind::flash, TransitionStrength::subtle},  // stays on frame 55
      {0, TransitionKind::fade, TransitionStrength::subtle},     // frame 0: dropped
      {5.96, TransitionKind::zoom, TransitionStrength::subtle},  // last frame: dropped
      {1.97, TransitionKind::spin, TransitionStrength::subtle},  // the same cut again: dropped
      {3.0, TransitionKind::punch, TransitionStrength::subtle},  // sorted before frame 100
  };
  EXPECT_EQ(place_transitions(transitions, cuts, total, 25),
            (std::vector<TransitionCut>{{50, TransitionKind::whip, TransitionStrength::strong},
                                        {55, TransitionKind::flash, TransitionStrength::subtle},
                                        {75, TransitionKind::punch, TransitionStrength::subtle}}));
  // Equally near two cuts: the earlier one.
  EXPECT_EQ(
      place_transitions({{1.0, TransitionKind::blur, TransitionStrength::subtle}}, {9, 11}, 40, 10)
          .front()
          .at,
      9u);
}

TEST(Timeline, FreezesOfTwoFramesOrMoreWithoutOverlap) {
  const auto freeze = [](double at, double duration) {
    Freeze made;
    made.at = at;
    made.duration = duration;
    return made;
  };
  // In frames out of 100 these start at 50, 25, 99 and 75. Sorted, the one at 25 lasts 38 frames,
  // to 62, so it covers the start at 50 but not the one at 75.
  const std::vector<Freeze> freezes{
      freeze(2.0, 1.0),
      freeze(1.0, 1.5),   // sorted first; the one at 2.0 starts inside it
      freeze(3.96, 1.0),  // one frame before the end: dropped
      freeze(3.0, 0.5),
  };
  const auto placed = place_freezes(freezes, 100, 25);
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0].start_frame, 25u);
  EXPECT_EQ(placed[0].frame_count, 38u);  // round(1.5 × 25) = 37.5 → 38
  // The index is the position in the list as given, before sorting, so a placed freeze can be
  // traced back to its entry.
  EXPECT_EQ(placed[0].index, 1u);
  EXPECT_EQ(placed[1].start_frame, 75u);
  // 0.5 s × 25 is 12.5 frames, and the half is rounded up to 13.
  EXPECT_EQ(placed[1].frame_count, 13u);
  EXPECT_EQ(placed[1].index, 3u);
}

TEST(Timeline, InputBuildersNumberTheirInputsInOrder) {
  Args args;
  // Counting starts at 1, as if input 0 were already taken.
  InputCounter counter{1};
  // The music is looped and cut at 10.5 s, one second more than the 9.5 s asked for.
  EXPECT_EQ(music_input_args(media::InputArgs{"-i", "file:/m.mp3"}, 9.5, args, counter), 1u);
  // With no music, neither the arguments nor the counter move, so the next file gets number 2.
  EXPECT_EQ(music_input_args(std::nullopt, 9.5, args, counter), std::nullopt);
  std::vector<Sfx> sfx(2);
  sfx[1].sound = SfxSound::file;
  sfx[1].file = "a.wav";
  const auto hits =
      sfx_file_inputs(sfx, {std::nullopt, media::InputArgs{"-i", "file:/a.wav"}}, args, counter);
  // The result keeps one entry per effect. The first has no file and so no input number.
  EXPECT_EQ(hits[0].input, std::nullopt);
  EXPECT_EQ(hits[1].input, 2u);
  const auto dub = optional_file_input(Dub{.file = "d.wav", .original_gain = 0.2},
                                       {"-i", "file:/d.wav"}, args, counter);
  ASSERT_TRUE(dub);
  EXPECT_EQ(dub->input, 3u);
  EXPECT_DOUBLE_EQ(dub->original_gain, 0.2);
  // A still is looped at the exact 30000/1001 rate and needs -t to end. The video bumper after it
  // gets a plain -i, and its length doesn't appear in the arguments.
  const auto card = bumper_input_args(
      {.file = {"-i", "file:/card.png"}, .length = 2.5, .still = true}, 29.97, args, counter);
  EXPECT_EQ(card.input, 4u);
  bumper_input_args({.file = {"-i", "file:/outro.mp4"}, .length = 6}, 30, args, counter);
  EXPECT_EQ(args, (Args{"-stream_loop", "-1",
                        "-t",           "10.500",
                        "-i",           "file:/m.mp3",
                        "-i",           "file:/a.wav",
                        "-i",           "file:/d.wav",
                        "-loop",        "1",
                        "-framerate",   "30000/1001",
                        "-t",           "2.500",
                        "-i",           "file:/card.png",
                        "-i",           "file:/outro.mp4"}));
  // Five files took the numbers 1 to 5, in the same order as their -i arguments.
  EXPECT_EQ(counter.next, 6u);
  // Negative times are written as zero.
  EXPECT_EQ(fmt_secs3(-1), "0.000");
  EXPECT_EQ(fmt_secs3(1.23456), "1.235");
}

}  // namespace
}  // namespace zorvik::render
