/*
 * Finds the rows where captions appear in a stack of colour frames and measures their place, line
 * size, colours and outline. detect_caption_band runs the steps: flag rows crossed by sharp edges,
 * build a row profile, take the band around its peak, pick the frames with lettering, then read
 * colours from those frames alone and decide the style. The row flags are computed once and reused
 * by the later steps, so they must come from the same stack. A step that finds too little ends the
 * search with a default CaptionStats.
 */
#include "reference/frames/caption_band.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

namespace zorvik::reference {

namespace {

constexpr std::uint32_t kMinSide = 16;
constexpr std::size_t kMinFrames = 3;
constexpr int kEdgeStep = 70;
constexpr double kChangedRow = 6.0;
constexpr double kPeakFloor = 0.12;
constexpr double kEdgeShare = 0.35;
constexpr double kNearColour = 60.0;

Rgb pixel_at(const std::uint8_t* frame, std::size_t width, std::size_t x, std::size_t y) {
  const std::uint8_t* px = frame + (y * width + x) * 3;
  return Rgb{px[0], px[1], px[2]};
}

// Per frame, per row: whether the row is crossed by enough sharp edges to hold lettering.
std::vector<std::vector<bool>> text_rows(const RgbFrames& rgb, std::size_t frames) {
  const std::size_t width = rgb.width;
  const std::size_t height = rgb.height;
  // The number of edges needed grows with the width: 180 columns need 7, while 90 columns give
  // 3.6, which rounds to the minimum of 4.
  const long long rounded = std::llround(0.04 * static_cast<double>(width));
  const auto threshold =
      std::max<std::size_t>(static_cast<std::size_t>(std::clamp(rounded, 0LL, 65535LL)), 4);
  std::vector<std::vector<bool>> flags(frames, std::vector<bool>(height, false));
  std::vector<int> lumas(width);
  for (std::size_t f = 0; f < frames; ++f) {
    const std::uint8_t* frame = rgb.frame(f);
    for (std::size_t y = 0; y < height; ++y) {
      for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t* px = frame + (y * width + x) * 3;
        // Cut to whole numbers, so the edge test below compares integers.
        lumas[x] = static_cast<int>(luma(px[0], px[1], px[2]));
      }
      std::size_t edges = 0;
      for (std::size_t x = 1; x < width; ++x) {
        if (std::abs(lumas[x] - lumas[x - 1]) >= kEdgeStep) {
          ++edges;
        }
      }
      flags[f][y] = edges >= threshold;
    }
  }
  return flags;
}

// Whether row `y` differs between two frames: the mean of the truncated luma differences.
bool row_changed(const RgbFrames& rgb, std::size_t fa, std::size_t fb, std::size_t y) {
  const std::size_t width = rgb.width;
  const std::uint8_t* a = rgb.frame(fa) + y * width * 3;
  const std::uint8_t* b = rgb.frame(fb) + y * width * 3;
  std::uint64_t sum = 0;
  for (std::size_t x = 0; x < width; ++x) {
    const double la = luma(a[x * 3], a[x * 3 + 1], a[x * 3 + 2]);
    const double lb = luma(b[x * 3], b[x * 3 + 1], b[x * 3 + 2]);
    // Each difference loses its fraction before it is added, so changes of less than one level
    // count as no change at all.
    sum += static_cast<std::uint64_t>(std::abs(la - lb));
  }
  return static_cast<double>(sum) / static_cast<double>(width) > kChangedRow;
}

// The lettering's colour and its outline's, as the edges across the band show them.
struct BandColours {
  // The text colour is the commonest one on the bright side of the edges and the outline colour
  // the commonest on the dark side. Light lettering is thus assumed here; decide_outline handles a
  // bright colour that fills the band.
  Rgb text;
  Rgb outline;
};

// What the outline style is decided on: the shares of the band near each colour, the median
// luma of the edges' dark sides and that of the picture right around the band.
struct OutlineEvidence {
  double near_text = 0;
  double near_outline = 0;
  double dark_median = 0;
  double surround_median = 0;
};

// The outline style of a found band, rules in order; the colours stay empty unless set.
void decide_outline(CaptionStats& stats, const BandColours& colours,
                    const OutlineEvidence& evidence) {
  const auto [text, outline] = colours;
  const auto [near_text, near_outline, dark_median, surround_median] = evidence;
  // A darker colour that covers most of the band is a filled box rather than a thin rim. One with
  // a luma of 40 or less is left for the later rules.
  if (near_outline >= 0.55 && luma(outline) > 40) {
    stats.outline = "box";
    stats.box_color = hex_color(outline);
  } else if (near_text >= 0.55) {
    stats.outline = "box";
    stats.box_color = hex_color(text);
  } else if (luma(outline) < 50 && surround_median >= 70) {
    // Dark edges stand out as a stroke only when the surrounding picture is clearly lighter; over
    // a dark scene they could be the scene itself.
    stats.outline = "stroke";
    stats.outline_color = hex_color(outline);
  } else if (dark_median < 100 && dark_median < surround_median - 25) {
    stats.outline = "stroke";
    // Here the dominant dark colour did not qualify and only the median of the dark sides points
    // to a stroke, so plain black is written instead of a sampled colour.
    stats.outline_color = "#000000";
  } else {
    // Around a dark picture a dark outline could not be told apart, so the answer is unknown
    // rather than none.
    stats.outline = surround_median < 80 ? "unknown" : "none";
  }
}

}  // namespace

const core::record::Table& CaptionStats::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&CaptionStats::found>("found"),
      record::written<&CaptionStats::center_y>("centerY"),
      record::written<&CaptionStats::position>("position"),
      record::written<&CaptionStats::band_top>("bandTop"),
      record::written<&CaptionStats::band_bottom>("bandBottom"),
      record::written<&CaptionStats::line_height>("lineHeight"),
      record::written<&CaptionStats::size>("size"),
      record::written<&CaptionStats::text_color>("textColor"),
      record::written<&CaptionStats::outline>("outline"),
      record::written<&CaptionStats::outline_color>("outlineColor"),
      record::written<&CaptionStats::box_color>("boxColor"),
      record::written<&CaptionStats::coverage>("coverage"),
      record::written<&CaptionStats::confidence>("confidence"),
  };
  static constexpr record::Table kTable{"CaptionStats", kFields};
  return kTable;
}

std::optional<Rgb> dominant_color(std::span<const Rgb> samples) {
  if (samples.empty()) {
    return std::nullopt;
  }
  struct Bin {
    std::uint64_t count = 0;
    std::array<std::uint64_t, 3> sums{};
  };
  using Key = std::tuple<int, int, int>;
  std::map<Key, Bin> bins;  // ordered by key, R first, so the first of equal counts wins
  for (const Rgb& sample : samples) {
    // Dropping three bits puts eight neighbouring levels in one bin, so small noise in a colour
    // does not split its count.
    Bin& bin = bins[Key{sample.r >> 3, sample.g >> 3, sample.b >> 3}];
    ++bin.count;
    bin.sums[0] += sample.r;
    bin.sums[1] += sample.g;
    bin.sums[2] += sample.b;
  }
  auto winner = bins.begin();
  for (auto it = bins.begin(); it != bins.end(); ++it) {
    if (it->second.count > winner->second.count) {
      winner = it;
    }
  }
  const auto [wr, wg, wb] = winner->first;
  std::uint64_t count = 0;
  std::array<std::uint64_t, 3> sums{};
  // The winner is averaged with the bins next to it, because one colour can straddle a border: 247
  // falls in bin 30 and 248 in bin 31. The winner itself always matches, so the count below is
  // never zero.
  for (const auto& [key, bin] : bins) {
    const auto [r, g, b] = key;
    if (std::abs(r - wr) <= 1 && std::abs(g - wg) <= 1 && std::abs(b - wb) <= 1) {
      count += bin.count;
      for (std::size_t c = 0; c < 3; ++c) {
        sums[c] += bin.sums[c];
      }
    }
  }
  return Rgb{static_cast<std::uint8_t>(sums[0] / count), static_cast<std::uint8_t>(sums[1] / count),
             static_cast<std::uint8_t>(sums[2] / count)};
}

namespace {

// Row profile: how many frames show text in the row, weighted by how often it changes.
std::vector<double> caption_row_profile(const RgbFrames& rgb,
                                        const std::vector<std::vector<bool>>& flags,
                                        std::size_t margin) {
  const std::size_t frames = flags.size();
  const std::size_t height = rgb.height;
  std::vector<double> profile(height, 0.0);
  std::vector<std::size_t> showing;
  // Rows within the margin at the top and bottom keep a profile of 0.
  for (std::size_t y = margin; y + margin < height; ++y) {
    showing.clear();
    for (std::size_t f = 0; f < frames; ++f) {
      if (flags[f][y]) {
        showing.push_back(f);
      }
    }
    if (showing.empty()) {
      continue;
    }
    // Text that never changes keeps a quarter of the weight, so a fixed logo loses to captions.
    // Shown in 8 of 10 frames, a row that changes every time scores 0.8 and one that stays the
    // same scores 0.2.
    double weight = 0.25;
    if (showing.size() >= 2) {
      std::size_t changed = 0;
      for (std::size_t k = 1; k < showing.size(); ++k) {
        // Compares each showing frame with the previous showing one, so frames without text in
        // between do not count as changes.
        if (row_changed(rgb, showing[k - 1], showing[k], y)) {
          ++changed;
        }
      }
      weight += 0.75 * static_cast<double>(changed) / static_cast<double>(showing.size() - 1);
    }
    profile[y] = weight * static_cast<double>(showing.size()) / static_cast<double>(frames);
  }
  return profile;
}

// Each row's mean with its two neighbours (a third of their sum at the picture's edges).
std::vector<double> smoothed_profile(const std::vector<double>& profile) {
  const std::size_t height = profile.size();
  std::vector<double> smooth(height, 0.0);
  for (std::size_t y = 0; y < height; ++y) {
    double sum = 0;
    for (std::size_t k = y > 0 ? y - 1 : 0; k <= std::min(y + 1, height - 1); ++k) {
      sum += profile[k];
    }
    smooth[y] = sum / 3;
  }
  return smooth;
}

// The band's edges: where the smoothed profile falls below a share of its peak.
std::pair<std::size_t, std::size_t> band_edges(const std::vector<double>& smooth, std::size_t peak,
                                               std::size_t margin) {
  const std::size_t height = smooth.size();
  // A peak of 0.8 puts the limit at 0.28.
  const double edge = kEdgeShare * smooth[peak];
  std::size_t top = margin;
  if (peak <= margin) {
    top = peak;
  } else {
    // Walks up from the peak and stops at the first weak row, leaving it out. If none is weak, top
    // keeps its starting value, the margin; the check at the margin also stops the unsigned index
    // from wrapping.
    for (std::size_t k = peak - 1;; --k) {
      if (smooth[k] < edge) {
        top = k + 1;
        break;
      }
      if (k == margin) {
        break;
      }
    }
  }
  // Smoothing can carry the peak one row into the bottom margin; taking the larger value keeps the
  // bottom from ending above the peak.
  std::size_t bottom = std::max(peak, height - margin - 1);
  for (std::size_t k = peak + 1; k + margin < height; ++k) {
    if (smooth[k] < edge) {
      bottom = k - 1;
      break;
    }
  }
  return {top, bottom};
}

// The caption frames and the heights of their runs of text rows.
struct CaptionRuns {
  std::vector<double> run_heights;
  std::vector<std::size_t> caption_frames;
};

// Runs of text rows (a single missing row bridged) of at least two rows make caption frames.
CaptionRuns caption_runs(const std::vector<std::vector<bool>>& flags, std::size_t top,
                         std::size_t bottom) {
  CaptionRuns runs;
  for (std::size_t f = 0; f < flags.size(); ++f) {
    const auto& rows = flags[f];
    bool caption = false;
    std::size_t y = top;
    while (y <= bottom) {
      if (!rows[y]) {
        ++y;
        continue;
      }
      std::size_t last = y;
      // Extends the run over text rows, stepping across one missing row but not two: with rows 0,
      // 2, 3 and 6 flagged, the first run is 0 to 3 with height 4, the bridged row included, and
      // row 6 alone is dropped.
      while (true) {
        if (last + 1 <= bottom && rows[last + 1]) {
          last += 1;
        } else if (last + 2 <= bottom && rows[last + 2]) {
          last += 2;
        } else {
          break;
        }
      }
      const std::size_t run = last - y + 1;
      if (run >= 2) {
        // Two separate lines in one frame add two heights, so the median taken later describes a
        // single line and not the whole block.
        runs.run_heights.push_back(static_cast<double>(run));
        caption = true;
      }
      y = last + 1;
    }
    if (caption) {
      runs.caption_frames.push_back(f);
    }
  }
  return runs;
}

// The colours on either side of the lettering's edges, and the columns the edges span.
struct EdgeColours {
  std::vector<Rgb> bright;
  std::vector<Rgb> dark;
  std::size_t xmin = 0;
  std::size_t xmax = 0;
};

EdgeColours edge_colours(const RgbFrames& rgb, const std::vector<std::vector<bool>>& flags,
                         const std::vector<std::size_t>& caption_frames, std::size_t top,
                         std::size_t bottom) {
  const std::size_t width = rgb.width;
  EdgeColours colours;
  // Starts past the last column so that the first edge found lowers it.
  colours.xmin = width;
  for (const std::size_t f : caption_frames) {
    const std::uint8_t* frame = rgb.frame(f);
    for (std::size_t y = top; y <= bottom; ++y) {
      if (!flags[f][y]) {
        continue;
      }
      for (std::size_t x = 1; x < width; ++x) {
        const Rgb a = pixel_at(frame, width, x - 1, y);
        const Rgb b = pixel_at(frame, width, x, y);
        const double la = luma(a);
        const double lb = luma(b);
        if (std::abs(la - lb) >= kEdgeStep) {
          // Each edge adds one colour to both lists, so they keep the same length.
          colours.bright.push_back(la > lb ? a : b);
          colours.dark.push_back(la > lb ? b : a);
          colours.xmin = std::min(colours.xmin, x);
          colours.xmax = std::max(colours.xmax, x);
        }
      }
    }
  }
  return colours;
}

// How much of the band is the lettering's colour or the outline's, and how light the picture
// right around the band is.
struct BandCoverage {
  std::uint64_t total = 0;
  std::uint64_t near_text = 0;
  std::uint64_t near_outline = 0;
  std::vector<double> surround;
};

// The band's rectangle in the stack's pixels, every edge inclusive.
struct Band {
  std::size_t top = 0;
  std::size_t bottom = 0;
  std::size_t left = 0;
  std::size_t right = 0;
};

BandCoverage band_coverage(const RgbFrames& rgb, const std::vector<std::size_t>& caption_frames,
                           const Band& band, const BandColours& colours) {
  const auto [top, bottom, left, right] = band;
  const auto [text, outline] = colours;
  const std::size_t width = rgb.width;
  const std::size_t height = rgb.height;
  BandCoverage coverage;
  for (const std::size_t f : caption_frames) {
    const std::uint8_t* frame = rgb.frame(f);
    for (std::size_t y = top; y <= bottom; ++y) {
      for (std::size_t x = left; x <= right; ++x) {
        const Rgb px = pixel_at(frame, width, x, y);
        ++coverage.total;
        // The text colour is tested first and a pixel counts once, so the two shares cannot add up
        // to more than 1 even when the colours are close.
        if (colour_distance(px, text) < kNearColour) {
          ++coverage.near_text;
        } else if (colour_distance(px, outline) < kNearColour) {
          ++coverage.near_outline;
        }
      }
    }
    // Collects luma only over the band's own columns, so the surroundings are judged right next to
    // the lettering.
    const auto add_rows = [&](std::size_t from, std::size_t to) {
      for (std::size_t y = from; y <= to && y < height; ++y) {
        for (std::size_t x = left; x <= right; ++x) {
          coverage.surround.push_back(luma(pixel_at(frame, width, x, y)));
        }
      }
    };
    // Up to four rows above the band: a top of 10 reads rows 6 to 9, a top of 3 reads rows 0 to 2.
    // A band at row 0 has none, and top - 1 would wrap.
    if (top > 0) {
      add_rows(top > 4 ? top - 4 : 0, top - 1);
    }
    if (bottom + 1 < height) {
      add_rows(bottom + 1, std::min(bottom + 4, height - 1));
    }
  }
  return coverage;
}

}  // namespace

CaptionStats detect_caption_band(const RgbFrames& rgb, std::uint32_t source_width,
                                 std::uint32_t source_height) {
  const CaptionStats none;
  const std::size_t frames = rgb.count();
  if (frames < kMinFrames || rgb.width < kMinSide || rgb.height < kMinSide) {
    return none;
  }
  const std::size_t width = rgb.width;
  const std::size_t height = rgb.height;
  const double h = static_cast<double>(height);
  const double n = static_cast<double>(frames);
  const auto flags = text_rows(rgb, frames);

  // Rounded up, so at least one row is left out at each end; a height of 160 gives 5.
  const auto margin = static_cast<std::size_t>(std::ceil(0.03 * h));
  const std::vector<double> smooth = smoothed_profile(caption_row_profile(rgb, flags, margin));
  std::size_t peak = 0;
  for (std::size_t y = 0; y < height; ++y) {
    // On a tie the row further down the picture wins.
    if (smooth[y] >= smooth[peak]) {
      peak = y;
    }
  }
  if (smooth[peak] < kPeakFloor) {
    return none;
  }
  const auto [top, bottom] = band_edges(smooth, peak, margin);

  const CaptionRuns runs = caption_runs(flags, top, bottom);
  // Lettering has to appear in at least kMinFrames frames, so a brief flash of sharp edges does
  // not become a caption.
  if (runs.run_heights.empty() || runs.caption_frames.size() < kMinFrames) {
    return none;
  }
  const double line = percentile(runs.run_heights, 0.5) / h;
  const double short_side =
      std::max<double>(static_cast<double>(std::min(source_width, source_height)), 1.0);
  // Scaled to a short side of 1080, so the result does not depend on the source resolution: a line
  // of 0.02 gives about 70 for both 1080 × 1920 and 720 × 1280.
  const double font =
      std::round(static_cast<double>(source_height) * line / 0.55 * 1080.0 / short_side);

  const EdgeColours colours = edge_colours(rgb, flags, runs.caption_frames, top, bottom);
  const auto text = dominant_color(colours.bright);
  const auto outline = dominant_color(colours.dark);
  // Without any edge there is no colour, and xmin would still equal the width, outside the frame,
  // so the band below must not be built.
  if (!text || !outline) {
    return none;
  }

  const Band band{.top = top,
                  .bottom = bottom,
                  .left = colours.xmin,
                  .right = std::min(width - 1, colours.xmax)};
  const BandColours found{.text = *text, .outline = *outline};
  const BandCoverage coverage = band_coverage(rgb, runs.caption_frames, band, found);
  std::vector<double> dark_lumas;
  for (const Rgb& sample : colours.dark) {
    // Edges between two light tones have a light dark side; leaving those out keeps them from
    // hiding a dark outline in the median.
    if (const double l = luma(sample); l < 150) {
      dark_lumas.push_back(l);
    }
  }
  const double denominator = static_cast<double>(std::max<std::uint64_t>(coverage.total, 1));

  CaptionStats stats;
  stats.found = true;
  stats.text_color = hex_color(*text);
  decide_outline(stats, found,
                 {.near_text = static_cast<double>(coverage.near_text) / denominator,
                  .near_outline = static_cast<double>(coverage.near_outline) / denominator,
                  .dark_median = percentile(dark_lumas, 0.5),
                  .surround_median = percentile(coverage.surround, 0.5)});
  // The bottom row is inclusive, hence the + 1: rows 120 to 135 of 160 give a centre of 0.8, which
  // is "bottom", with edges at 0.75 and 0.85.
  const double centre = static_cast<double>(top + bottom + 1) * 0.5 / h;
  stats.center_y = round2(centre);
  // Uses the unrounded centre, so a value of 0.638 is still "middle" although 0.64 is written.
  stats.position = centre < 0.33 ? "top" : centre < 0.64 ? "middle" : "bottom";
  stats.band_top = round2(static_cast<double>(top) / h);
  stats.band_bottom = round2(static_cast<double>(bottom + 1) / h);
  stats.line_height = round3(line);
  // The clamp comes before the cast, so the stored size stays between 20 and 200.
  stats.size = static_cast<std::uint32_t>(std::clamp(font, 20.0, 200.0));
  const double shown = static_cast<double>(runs.caption_frames.size()) / n;
  stats.coverage = round2(shown);
  // Rows whose text never changes reach 0.25 at most, so a fixed caption or logo stays at low
  // confidence however often it is shown.
  stats.confidence = smooth[peak] >= 0.3 && shown >= 0.5 ? Confidence::medium : Confidence::low;
  return stats;
}

}  // namespace zorvik::reference
