/*
 * Reduces the colour stack to a short list of colours with shares. Sampled pixels are cut into
 * boxes, the box means start the k-means rounds, and the final groups are merged when their
 * colours lie close. The full sample list is kept beside the boxes because k-means assigns every
 * sample afresh. Shares stay unrounded until the records are built.
 */
#include "reference/frames/palette.hpp"

#include "reference/measure.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace zorvik::reference {

namespace {

constexpr std::size_t kSampleStep = 5;
constexpr std::size_t kMaxColours = 6;
// At least one round is needed: the counts that decide the shares are filled inside the round
// loop.
constexpr int kKMeansRounds = 2;
// The test is strictly below this distance: (100,100,100) and (106,106,106) are 10.4 apart and
// merge, while (107,107,107) is 12.1 from the first and stays separate.
constexpr double kMergeDistance = 12.0;

using Sample = std::array<std::uint8_t, 3>;
using Centre = std::array<double, 3>;

struct Entry {
  Rgb colour;
  double share = 0;
};

int span_of(const std::vector<Sample>& box, std::size_t channel) {
  // The limits start reversed, so the first sample sets both; an empty box would give -255, which
  // median_cut avoids by skipping boxes of fewer than two samples.
  int low = 255;
  int high = 0;
  for (const Sample& sample : box) {
    low = std::min<int>(low, sample[channel]);
    high = std::max<int>(high, sample[channel]);
  }
  return high - low;
}

// Splits the box with the widest range in two until there are six or none can be split.
std::vector<std::vector<Sample>> median_cut(std::vector<Sample> samples) {
  std::vector<std::vector<Sample>> boxes;
  boxes.push_back(std::move(samples));
  while (boxes.size() < kMaxColours) {
    // An index equal to the box count means that no box has been chosen yet.
    std::size_t chosen = boxes.size();
    int chosen_range = 0;
    for (std::size_t k = 0; k < boxes.size(); ++k) {
      if (boxes[k].size() < 2) {
        continue;
      }
      const int range =
          std::max({span_of(boxes[k], 0), span_of(boxes[k], 1), span_of(boxes[k], 2)});
      // A box of one colour is left whole, as halving it would only give two equal centres.
      if (range <= 0) {
        continue;
      }
      // On equal ranges the fuller box wins, and on equal sizes the later one, so the order of the
      // boxes affects the result.
      if (chosen == boxes.size() || range > chosen_range ||
          (range == chosen_range && boxes[k].size() >= boxes[chosen].size())) {
        chosen = k;
        chosen_range = range;
      }
    }
    if (chosen == boxes.size()) {
      break;
    }
    std::size_t channel = 0;
    int widest = -1;
    for (std::size_t c = 0; c < 3; ++c) {
      // Strictly greater, so a tie between channels goes to the first: R before G before B.
      if (const int span = span_of(boxes[chosen], c); span > widest) {
        widest = span;
        channel = c;
      }
    }
    std::vector<Sample> box = std::move(boxes[chosen]);
    // The last box fills the gap, which avoids shifting the rest. The test prevents moving a box
    // onto itself when the chosen one is already last.
    if (chosen + 1 != boxes.size()) {
      boxes[chosen] = std::move(boxes.back());
    }
    boxes.pop_back();
    std::stable_sort(box.begin(), box.end(), [channel](const Sample& a, const Sample& b) {
      return a[channel] < b[channel];
    });
    // Halves by count, not by value: five samples become two and three. With at least two samples
    // neither half is empty, though equal colours may fall on both sides.
    const auto half = static_cast<std::ptrdiff_t>(box.size() / 2);
    boxes.emplace_back(box.begin(), box.begin() + half);
    boxes.emplace_back(box.begin() + half, box.end());
  }
  return boxes;
}

void sort_by_share(std::vector<Entry>& entries) {
  std::stable_sort(entries.begin(), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.share > b.share; });
}

}  // namespace

const core::record::Table& PaletteEntry::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&PaletteEntry::hex>("hex"),
      record::written<&PaletteEntry::share>("share"),
  };
  static constexpr record::Table kTable{"PaletteEntry", kFields};
  return kTable;
}

std::vector<PaletteEntry> extract_palette(const RgbFrames& rgb) {
  const std::size_t frames = rgb.count();
  const std::size_t pixels = static_cast<std::size_t>(rgb.width) * rgb.height;
  std::vector<Sample> samples;
  // Rounded up per frame: 12 pixels give (12 + 4) / 5 = 3 samples, at pixels 0, 5 and 10. Sampling
  // restarts at pixel 0, so the same places are read in each frame.
  samples.reserve(frames * ((pixels + kSampleStep - 1) / kSampleStep));
  for (std::size_t f = 0; f < frames; ++f) {
    const std::uint8_t* frame = rgb.frame(f);
    for (std::size_t p = 0; p < pixels; p += kSampleStep) {
      samples.push_back(Sample{frame[p * 3], frame[p * 3 + 1], frame[p * 3 + 2]});
    }
  }
  if (samples.empty()) {
    return {};
  }
  std::vector<Centre> centres;
  // Passed by value on purpose: median_cut reorders its copy, and the k-means rounds below still
  // need the samples.
  for (const auto& box : median_cut(samples)) {
    if (box.empty()) {
      continue;
    }
    Centre sum{};
    for (const Sample& sample : box) {
      for (std::size_t c = 0; c < 3; ++c) {
        sum[c] += sample[c];
      }
    }
    for (double& channel : sum) {
      channel /= static_cast<double>(box.size());
    }
    centres.push_back(sum);
  }

  std::vector<std::uint64_t> counts;
  std::vector<Centre> sums;
  for (int round = 0; round < kKMeansRounds; ++round) {
    counts.assign(centres.size(), 0);
    sums.assign(centres.size(), Centre{});
    for (const Sample& sample : samples) {
      std::size_t nearest = 0;
      double best = std::numeric_limits<double>::infinity();
      for (std::size_t k = 0; k < centres.size(); ++k) {
        double d = 0;
        for (std::size_t c = 0; c < 3; ++c) {
          const double delta = sample[c] - centres[k][c];
          d += delta * delta;
        }
        // On equal distances the earlier centre keeps the sample.
        if (d < best) {
          best = d;
          nearest = k;
        }
      }
      ++counts[nearest];
      for (std::size_t c = 0; c < 3; ++c) {
        sums[nearest][c] += sample[c];
      }
    }
    for (std::size_t k = 0; k < centres.size(); ++k) {
      // A centre that drew no samples stays where it is, which also avoids a division by zero.
      if (counts[k] > 0) {
        for (std::size_t c = 0; c < 3; ++c) {
          centres[k][c] = sums[k][c] / static_cast<double>(counts[k]);
        }
      }
    }
  }

  const auto channel_of = [](double mean) {
    return static_cast<std::uint8_t>(std::clamp(std::round(mean), 0.0, 255.0));
  };
  const double total = static_cast<double>(samples.size());
  std::vector<Entry> entries;
  // The counts and the centres both come from the last assignment, so a share belongs to exactly
  // the samples its colour averages. Centres that ended empty are dropped.
  for (std::size_t k = 0; k < centres.size(); ++k) {
    if (counts[k] > 0) {
      entries.push_back(Entry{.colour = Rgb{channel_of(centres[k][0]), channel_of(centres[k][1]),
                                            channel_of(centres[k][2])},
                              .share = static_cast<double>(counts[k]) / total});
    }
  }
  sort_by_share(entries);
  std::vector<Entry> kept;
  // Going from the largest share down, a smaller colour joins the first kept one within reach, not
  // the nearest, and the kept colour is not averaged again.
  for (const Entry& entry : entries) {
    const auto close = std::find_if(kept.begin(), kept.end(), [&](const Entry& other) {
      return colour_distance(entry.colour, other.colour) < kMergeDistance;
    });
    if (close != kept.end()) {
      close->share += entry.share;
    } else {
      kept.push_back(entry);
    }
  }
  // Merging can change the order: of 0.40, 0.35 and 0.25, the last joining the second gives 0.60,
  // which must now come first.
  sort_by_share(kept);
  std::vector<PaletteEntry> palette;
  palette.reserve(kept.size());
  for (const Entry& entry : kept) {
    palette.push_back(PaletteEntry{.hex = hex_color(entry.colour), .share = round2(entry.share)});
  }
  return palette;
}

}  // namespace zorvik::reference
