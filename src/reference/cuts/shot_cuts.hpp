// How a reference clip is cut: the frame-difference series of the gray stack, the cuts picked
// from it, the shot lengths (`CutStats`) and whether the shots alternate between distinct looks
// (`BrollStats`, from the colour stack). Pure computation: every input gives a whole record.
#pragma once

#include "core/record.hpp"
#include "reference/frames/frame_stacks.hpp"
#include "reference/measure.hpp"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace zorvik::reference {

struct CutStats {
  std::uint64_t cuts = 0;
  std::uint64_t shots = 0;
  double cuts_per_min = 0;
  double avg_shot_sec = 0;
  double median_shot_sec = 0;
  double shortest_shot_sec = 0;
  double longest_shot_sec = 0;
  std::vector<double> times;  // the first 300 cut times
  Confidence confidence = Confidence::low;
  // cuts, shots, cutsPerMin, avgShotSec, medianShotSec, shortestShotSec, longestShotSec, times,
  // confidence
  static const core::record::Table& fields();
};

struct BrollStats {
  std::uint64_t looks = 0;
  double other_share = 0;
  bool present = false;
  std::uint64_t jump_cuts = 0;
  std::uint64_t look_changes = 0;
  Confidence confidence = Confidence::low;
  // looks, otherShare, present, jumpCuts, lookChanges, confidence
  static const core::record::Table& fields();
};

// One entry per gray frame: 0 first, then the 60th percentile of the mean absolute change of
// the 8 × 8 blocks from the frame before, rows flagged in `caption_rows` (one flag per gray row;
// empty flags none) left out.
std::vector<double> frame_differences(const GrayFrames& gray,
                                      const std::vector<bool>& caption_rows);

// The ascending frame indices where the series peaks sharply above its neighbourhood.
std::vector<std::size_t> pick_cuts(std::span<const double> differences, double fps);

struct ShotStats {
  CutStats stats;
  std::vector<double> cut_times;  // every cut time, rounded to two decimals
};

ShotStats shot_stats(std::span<const std::size_t> cuts, double fps, double duration);

std::vector<double> colour_histogram(const std::uint8_t* frame, std::size_t pixels);

BrollStats shot_looks(const RgbFrames& rgb, std::span<const double> cut_times, double duration);

}  // namespace zorvik::reference
