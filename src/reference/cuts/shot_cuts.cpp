/*
 * Turns gray frames into a series of change values, the series into cut indices and the indices
 * into shot lengths, then compares the shots' colours to see whether the clip moves between looks.
 * The functions form a chain: frame_differences feeds pick_cuts, whose frame indices go to
 * shot_stats, whose cut times in seconds suit shot_looks. They share no state beyond the constants
 * here, and a different order would mix up indices and seconds.
 */
#include "reference/cuts/shot_cuts.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace zorvik::reference {

namespace {

constexpr std::size_t kGridBands = 8;
constexpr double kCutFloor = 3.0;
constexpr std::size_t kMaxListedCuts = 300;
constexpr std::size_t kHistogramBins = 64;
constexpr double kSameLook = 0.45;

std::size_t frames_of(double seconds) {
  return static_cast<std::size_t>(std::max<long long>(std::llround(seconds), 0));
}

// Both vectors must hold kHistogramBins values. Histograms that each sum to 1 lie between 0
// (equal) and 2 (no bin in common), so kSameLook allows up to 0.225 of the pixels to sit in other
// bins.
double histogram_distance(const std::vector<double>& a, const std::vector<double>& b) {
  double sum = 0;
  for (std::size_t k = 0; k < kHistogramBins; ++k) {
    sum += std::abs(a[k] - b[k]);
  }
  return sum;
}

struct RecordedShot {
  double length = 0;
  std::vector<double> histogram;
};

// The exemplar is the histogram of the first shot in the cluster and is not averaged with later
// ones; time adds up the seconds of its shots.
struct LookCluster {
  std::vector<double> exemplar;
  double time = 0;
};

}  // namespace

const core::record::Table& CutStats::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&CutStats::cuts>("cuts"),
      record::written<&CutStats::shots>("shots"),
      record::written<&CutStats::cuts_per_min>("cutsPerMin"),
      record::written<&CutStats::avg_shot_sec>("avgShotSec"),
      record::written<&CutStats::median_shot_sec>("medianShotSec"),
      record::written<&CutStats::shortest_shot_sec>("shortestShotSec"),
      record::written<&CutStats::longest_shot_sec>("longestShotSec"),
      record::written<&CutStats::times>("times"),
      record::written<&CutStats::confidence>("confidence"),
  };
  static constexpr record::Table kTable{"CutStats", kFields};
  return kTable;
}

const core::record::Table& BrollStats::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&BrollStats::looks>("looks"),
      record::written<&BrollStats::other_share>("otherShare"),
      record::written<&BrollStats::present>("present"),
      record::written<&BrollStats::jump_cuts>("jumpCuts"),
      record::written<&BrollStats::look_changes>("lookChanges"),
      record::written<&BrollStats::confidence>("confidence"),
  };
  static constexpr record::Table kTable{"BrollStats", kFields};
  return kTable;
}

std::vector<double> frame_differences(const GrayFrames& gray,
                                      const std::vector<bool>& caption_rows) {
  const std::size_t n = gray.count();
  std::vector<double> differences(n, 0.0);
  const std::size_t width = gray.width;
  const std::size_t height = gray.height;
  // Rows past the end of the flags count as unmasked, which is how an empty vector masks nothing.
  const auto masked = [&](std::size_t y) { return y < caption_rows.size() && caption_rows[y]; };
  std::vector<double> means;
  means.reserve(kGridBands * kGridBands);
  for (std::size_t i = 1; i < n; ++i) {
    const std::uint8_t* a = gray.frame(i - 1);
    const std::uint8_t* b = gray.frame(i);
    means.clear();
    for (std::size_t r = 0; r < kGridBands; ++r) {
      // Multiplying before dividing spreads the remainder, so the bands cover every row without
      // gaps: with a height of 90 they start at 0, 11, 22, 33, 45 and so on.
      const std::size_t y0 = r * height / kGridBands;
      const std::size_t y1 = (r + 1) * height / kGridBands;
      for (std::size_t c = 0; c < kGridBands; ++c) {
        const std::size_t x0 = c * width / kGridBands;
        const std::size_t x1 = (c + 1) * width / kGridBands;
        std::uint64_t sum = 0;
        std::uint64_t count = 0;
        for (std::size_t y = y0; y < y1; ++y) {
          if (masked(y)) {
            continue;
          }
          const std::size_t row = y * width;
          for (std::size_t x = x0; x < x1; ++x) {
            sum += static_cast<std::uint64_t>(std::abs(int{a[row + x]} - int{b[row + x]}));
          }
          count += x1 - x0;
        }
        // A block whose rows are all masked, or that is empty in a tiny frame, is left out rather
        // than counted as 0, which would pull the percentile down.
        if (count > 0) {
          means.push_back(static_cast<double>(sum) / static_cast<double>(count));
        }
      }
    }
    // A high percentile needs change across a large part of the picture, so strong movement in a
    // few blocks does not look like a cut.
    differences[i] = percentile(means, 0.6);
  }
  return differences;
}

std::vector<std::size_t> pick_cuts(std::span<const double> d, double fps) {
  // A rate that is zero, negative or NaN is replaced by 25, which gives half = 13, gap = 6 and
  // margin = 8 frames.
  const double f = fps > 0 ? fps : 25.0;
  const std::size_t half = std::max<std::size_t>(frames_of(0.5 * f), 3);
  const std::size_t gap = std::max<std::size_t>(frames_of(0.25 * f), 1);
  const std::size_t margin = std::max<std::size_t>(frames_of(0.3 * f), gap);
  const std::size_t n = d.size();
  std::vector<std::size_t> cuts;
  if (n < 2) {
    return cuts;
  }
  std::optional<std::size_t> last;
  std::vector<double> around;
  for (std::size_t i = 1; i < n; ++i) {
    const double v = d[i];
    // Peaks too near either end are dropped, and the negated comparison also turns away a NaN
    // value.
    if (i < margin || i + margin > n || !(v >= kCutFloor)) {
      continue;
    }
    bool peak = true;
    // The window of two frames on each side starts at index 1 at the earliest, because entry 0 has
    // no frame before it. Among equal values the earliest wins, so a plateau gives one cut instead
    // of several.
    for (std::size_t j = std::max<std::size_t>(i, 3) - 2; j <= std::min(i + 2, n - 1); ++j) {
      if (d[j] > v || (j < i && d[j] == v)) {
        peak = false;
        break;
      }
    }
    if (!peak) {
      continue;
    }
    around.clear();
    // The median of the surroundings leaves out the frame and its direct neighbours, so a cut
    // smeared over two frames does not raise the level it is measured against.
    for (std::size_t j = i > half ? i - half : 1; j <= std::min(i + half, n - 1); ++j) {
      if (j + 1 < i || j > i + 1) {
        around.push_back(d[j]);
      }
    }
    // With a surrounding median of 2 the peak must reach 6. In a still stretch the 0.5 minimum
    // asks for just 1.5, so kCutFloor decides there.
    if (v < 3.0 * std::max(percentile(around, 0.5), 0.5)) {
      continue;
    }
    const double next = i + 1 < n ? d[i + 1] : 0.0;
    // Only the quieter neighbour counts. A value of 10 between 6 and 2 passes (2.5 × 2 = 5), but
    // between 6 and 5 it fails (12.5), as in a stretch of continued movement.
    if (v < 2.5 * std::max(std::min(d[i - 1], next), 0.5)) {
      continue;
    }
    // Within the gap the earlier cut stays, even when the later peak is higher.
    if (last && i - *last < gap) {
      continue;
    }
    cuts.push_back(i);
    last = i;
  }
  return cuts;
}

ShotStats shot_stats(std::span<const std::size_t> cuts, double fps, double duration) {
  ShotStats result;
  result.cut_times.reserve(cuts.size());
  for (const std::size_t index : cuts) {
    result.cut_times.push_back(round2(static_cast<double>(index) / fps));
  }
  CutStats& stats = result.stats;
  stats.times.assign(result.cut_times.begin(),
                     result.cut_times.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                    result.cut_times.size(), kMaxListedCuts)));
  // The shots lie between 0, the cuts strictly inside the clip and its end: cuts at 10 and 25 in a
  // 60 s clip give lengths 10, 15 and 35.
  std::vector<double> bounds{0.0};
  for (const double t : result.cut_times) {
    if (t > 0 && t < duration) {
      bounds.push_back(t);
    }
  }
  bounds.push_back(duration);
  std::vector<double> lengths;
  for (std::size_t k = 1; k < bounds.size(); ++k) {
    const double length = bounds[k] - bounds[k - 1];
    if (length > 0) {
      lengths.push_back(length);
    }
  }
  const std::size_t w = lengths.size();
  stats.shots = w;
  // Counted from the shots kept, not from the input, so cuts outside the clip or rounded onto the
  // same time do not add to the count or the rate.
  stats.cuts = w > 0 ? w - 1 : 0;
  const double minutes = duration / 60.0;
  stats.cuts_per_min = minutes > 0 ? round2(static_cast<double>(stats.cuts) / minutes) : 0.0;
  double sum = 0;
  double longest = 0;
  double shortest = std::numeric_limits<double>::infinity();
  for (const double length : lengths) {
    sum += length;
    longest = std::max(longest, length);
    shortest = std::min(shortest, length);
  }
  stats.avg_shot_sec = w > 0 ? round2(sum / static_cast<double>(w)) : 0.0;
  stats.median_shot_sec = round2(percentile(lengths, 0.5));
  stats.longest_shot_sec = round2(longest);
  // Without any shot the shortest is still infinity; the duration, taken as at least 0, caps it to
  // a finite value.
  stats.shortest_shot_sec = round2(std::min(shortest, std::max(duration, 0.0)));
  stats.confidence = duration >= 10 ? Confidence::medium : Confidence::low;
  return result;
}

std::vector<double> colour_histogram(const std::uint8_t* frame, std::size_t pixels) {
  std::vector<double> bins(kHistogramBins, 0.0);
  std::size_t counted = 0;
  for (std::size_t p = 0; p < pixels; p += 2) {
    const std::uint8_t* px = frame + p * 3;
    // The top two bits of each channel give four levels, R weighing most: (200, 100, 30) becomes
    // 3, 1, 0 and lands in bin 48 + 4 + 0 = 52. Every second pixel is read.
    ++bins[(px[0] >> 6) * 16 + (px[1] >> 6) * 4 + (px[2] >> 6)];
    ++counted;
  }
  if (counted > 0) {
    for (double& bin : bins) {
      bin /= static_cast<double>(counted);
    }
  }
  return bins;
}

BrollStats shot_looks(const RgbFrames& rgb, std::span<const double> cut_times, double duration) {
  // Frames and times are paired by index, so only frames that have both are used.
  const std::size_t frames = std::min(rgb.count(), rgb.times.size());
  const std::size_t pixels = static_cast<std::size_t>(rgb.width) * rgb.height;
  std::vector<std::vector<double>> histograms;
  histograms.reserve(frames);
  for (std::size_t f = 0; f < frames; ++f) {
    histograms.push_back(colour_histogram(rgb.frame(f), pixels));
  }
  std::vector<double> bounds{0.0};
  bounds.insert(bounds.end(), cut_times.begin(), cut_times.end());
  bounds.push_back(duration);

  std::vector<RecordedShot> shots;
  if (frames > 0) {
    for (std::size_t k = 1; k < bounds.size(); ++k) {
      const double s = bounds[k - 1];
      const double e = bounds[k];
      std::vector<double> mean(kHistogramBins, 0.0);
      std::size_t members = 0;
      for (std::size_t f = 0; f < frames; ++f) {
        const double t = rgb.times[f];
        // The end is exclusive, so a frame exactly on a cut belongs to the shot that starts there
        // and is not averaged into both.
        if (s <= t && t < e) {
          for (std::size_t b = 0; b < kHistogramBins; ++b) {
            mean[b] += histograms[f][b];
          }
          ++members;
        }
      }
      // A shot shorter than the spacing of the colour frames may contain none; it borrows the
      // frame nearest its middle, the earlier one on a tie.
      if (members == 0) {
        const double middle = (s + e) / 2;
        std::size_t nearest = 0;
        for (std::size_t f = 1; f < frames; ++f) {
          if (std::abs(rgb.times[f] - middle) < std::abs(rgb.times[nearest] - middle)) {
            nearest = f;
          }
        }
        mean = histograms[nearest];
      } else {
        for (double& bin : mean) {
          bin /= static_cast<double>(members);
        }
      }
      shots.push_back(RecordedShot{.length = e - s, .histogram = std::move(mean)});
    }
  }

  BrollStats stats;
  for (std::size_t k = 1; k < shots.size(); ++k) {
    // Neighbouring shots that look alike make a jump cut, so for n shots the two counters add up
    // to n − 1.
    if (histogram_distance(shots[k - 1].histogram, shots[k].histogram) < kSameLook) {
      ++stats.jump_cuts;
    } else {
      ++stats.look_changes;
    }
  }
  std::vector<LookCluster> clusters;
  for (const RecordedShot& shot : shots) {
    // A shot joins the first cluster that is close enough, not the closest, so the order of the
    // shots can affect the clusters.
    const auto home = std::find_if(clusters.begin(), clusters.end(), [&](const LookCluster& c) {
      return histogram_distance(c.exemplar, shot.histogram) < kSameLook;
    });
    if (home != clusters.end()) {
      home->time += shot.length;
    } else {
      clusters.push_back(LookCluster{.exemplar = shot.histogram, .time = shot.length});
    }
  }
  double total = 0;
  double largest = 0;
  for (const LookCluster& cluster : clusters) {
    total += cluster.time;
    largest = std::max(largest, cluster.time);
  }
  total = std::max(total, 1e-9);
  // The share of time outside the longest look: looks of 40, 15 and 5 s give 20 / 60 = 0.33.
  const double share = std::clamp((total - largest) / total, 0.0, 1.0);
  stats.looks = clusters.size();
  stats.other_share = round2(share);
  // Tested before rounding, so a share of 0.046 is written as 0.05 but does not count as present.
  stats.present = share >= 0.05 && stats.looks >= 2;
  stats.confidence = shots.size() >= 3 ? Confidence::medium : Confidence::low;
  return stats;
}

}  // namespace zorvik::reference
