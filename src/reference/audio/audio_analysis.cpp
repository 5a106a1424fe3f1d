/*
 * Estimates loudness, pauses, background music and speaking pace from mono samples, using levels
 * in dB and no speech recognition. Levels of 50 ms windows come first: their 10th and 90th
 * percentiles stand for background and speech, and set the threshold that separates active windows
 * from pauses. The quietest audible windows are then checked for tonal content, which suggests
 * music. Finally the same threshold is applied to 10 ms levels to count syllable-like peaks. The
 * window sizes assume 16,000 samples per second, so other input must be resampled beforehand.
 */
#include "reference/audio/audio_analysis.hpp"

#include "media/pcm_fft.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

namespace zorvik::reference {

namespace {

// 800 samples in 0.05 s means 16,000 per second. This and kWindow50Sec must change together, or
// the times and rates come out wrong.
constexpr std::size_t kWindow50 = 800;
constexpr std::size_t kWindow10 = 160;
constexpr double kWindow50Sec = 0.05;
constexpr double kSilentDb = -100.0;
constexpr double kAudibleDb = -90.0;
constexpr std::size_t kMinWindows = 20;
constexpr std::size_t kMinAudible = 10;
// Six windows of 50 ms: a gap shorter than 0.3 s is not a pause.
constexpr std::size_t kMinPauseWindows = 6;
constexpr std::size_t kMaxBedWindows = 400;
// At 16,000 samples per second a bin is 15.625 Hz wide, so bins 6 to 383 cover about 94 to 5,984
// Hz.
constexpr std::size_t kFftSize = 1024;
constexpr std::size_t kFirstBin = 6;
constexpr std::size_t kLastBin = 383;
constexpr double kPeakRise = 4.0;
// Counted in 10 ms windows, so counted peaks lie at least 120 ms apart.
constexpr std::size_t kPeakGap = 12;

double level_of(double mean_square) {
  // A mean square of 1e-10 is exactly -100 dB. Stopping there also keeps zero away from the
  // logarithm.
  if (mean_square <= 1e-10) {
    return kSilentDb;
  }
  return std::max(10.0 * std::log10(mean_square), kSilentDb);
}

struct Pauses {
  std::size_t count = 0;
  double total_sec = 0;
  double longest_sec = 0;
};

Pauses find_pauses(const std::vector<bool>& active) {
  Pauses pauses;
  std::size_t run = 0;
  // Ends the current silent run and resets it, counted or not. Silent runs of 6 and 5 windows give
  // one pause of 0.3 s.
  const auto close_run = [&] {
    if (run >= kMinPauseWindows) {
      const double seconds = static_cast<double>(run) * kWindow50Sec;
      ++pauses.count;
      pauses.total_sec += seconds;
      pauses.longest_sec = std::max(pauses.longest_sec, seconds);
    }
    run = 0;
  };
  for (const bool speaking : active) {
    if (speaking) {
      close_run();
    } else {
      ++run;
    }
  }
  // Silence that lasts to the end has no active window after it to close the run.
  close_run();
  return pauses;
}

}  // namespace

// Counts local maxima of the smoothed levels that reach the threshold and rise at least 4 dB above
// the lowest level since the last counted peak. With smoothed levels -50, -44, -50 and a threshold
// of -46, the middle one rises 6 dB and counts.
std::size_t count_syllable_peaks(std::span<const double> levels, double threshold) {
  const std::size_t m = levels.size();
  std::vector<double> smooth(m, 0.0);
  for (std::size_t k = 0; k < m; ++k) {
    double sum = 0;
    for (std::size_t j = k > 0 ? k - 1 : 0; j <= std::min(k + 1, m - 1); ++j) {
      sum += levels[j];
    }
    smooth[k] = sum / 3;
  }
  std::size_t peaks = 0;
  if (m < 3) {
    return peaks;
  }
  // Infinity makes the first window its own low point, so a peak needs a real rise before it.
  double low = std::numeric_limits<double>::infinity();
  bool counted_before = false;
  std::size_t last = 0;
  for (std::size_t k = 1; k + 1 < m; ++k) {
    const double x = smooth[k];
    const double dip = std::min(low, x);
    // With >= on the left and > on the right, a flat top counts once, at its last window.
    if (x >= smooth[k - 1] && x - dip >= kPeakRise && x >= threshold && x > smooth[k + 1]) {
      // The gap runs from the last counted peak, and a rejected one does not move it. After a peak
      // at window 20, one at 31 is dropped but one at 32 may count.
      if (counted_before && k - last < kPeakGap) {
        low = dip;
      } else {
        ++peaks;
        last = k;
        // Restarting from the peak's own level means the signal must fall and rise again before
        // the next one counts.
        low = x;
      }
      counted_before = true;
    } else {
      low = dip;
    }
  }
  return peaks;
}

const core::record::Table& ReferenceAudioStats::fields() {
  namespace record = core::record;
  using S = ReferenceAudioStats;
  // Static storage lets the returned table reference outlive the call.
  static constexpr record::Field kFields[] = {
      record::written<&S::mean_db>("meanDb"),
      record::written<&S::speech_db>("speechDb"),
      record::written<&S::floor_db>("floorDb"),
      record::written<&S::active_ratio>("activeRatio"),
      record::written<&S::pauses_per_min>("pausesPerMin"),
      record::written<&S::avg_pause_sec>("avgPauseSec"),
      record::written<&S::longest_pause_sec>("longestPauseSec"),
      record::written<&S::bed_present>("bedPresent"),
      record::written<&S::bed_flatness>("bedFlatness"),
      record::written<&S::music_likely>("musicLikely"),
      record::written<&S::music_confidence>("musicConfidence"),
      record::written<&S::music_rel_db>("musicRelDb"),
      record::written<&S::syllables_per_min>("syllablesPerMin"),
      record::written<&S::pace_confidence>("paceConfidence"),
  };
  static constexpr record::Table kTable{"ReferenceAudioStats", kFields};
  return kTable;
}

std::vector<double> window_levels(std::span<const float> samples, std::size_t window) {
  std::vector<double> levels;
  if (window == 0) {
    return levels;
  }
  levels.reserve(samples.size() / window + 1);
  for (std::size_t start = 0; start < samples.size(); start += window) {
    const std::size_t length = std::min(window, samples.size() - start);
    // A last piece of at least half a window counts, averaged over its own length: of 800 samples,
    // 400 are enough and 399 are dropped.
    if (length * 2 < window) {
      break;
    }
    double sum = 0;
    for (std::size_t k = start; k < start + length; ++k) {
      const double value = samples[k];
      sum += value * value;
    }
    levels.push_back(level_of(sum / static_cast<double>(length)));
  }
  return levels;
}

// Geometric mean of the bin powers divided by their arithmetic mean: near 1 for noise, near 0 when
// a few tones dominate. Powers 1 and 100 give 10 / 50.5, about 0.2.
double spectral_flatness(std::span<const float> samples, std::size_t index) {
  const std::size_t start = std::min(index * kWindow50, samples.size());
  const std::size_t end = std::min(start + kWindow50, samples.size());
  const std::size_t m = std::min(end - start, kFftSize);
  std::vector<double> re(kFftSize, 0.0);
  std::vector<double> im(kFftSize, 0.0);
  // At least 1, so a window of one sample does not divide by zero.
  const double d = static_cast<double>(std::max<std::size_t>(m, 2) - 1);
  for (std::size_t l = 0; l < m; ++l) {
    const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(l) / d);
    re[l] = hann * static_cast<double>(samples[start + l]);
  }
  media::fft_radix2(re, im);
  double log_sum = 0;
  double sum = 0;
  for (std::size_t k = kFirstBin; k <= kLastBin; ++k) {
    // The small offset keeps an empty bin from sending the logarithm to minus infinity.
    const double power = re[k] * re[k] + im[k] * im[k] + 1e-12;
    log_sum += std::log(power);
    sum += power;
  }
  const double bins = static_cast<double>(kLastBin - kFirstBin + 1);
  return std::exp(log_sum / bins) / (sum / bins);
}

std::optional<ReferenceAudioStats> analyze_reference_audio(std::span<const float> samples) {
  const std::vector<double> levels = window_levels(samples, kWindow50);
  const std::size_t n = levels.size();
  if (n < kMinWindows) {
    return std::nullopt;
  }
  std::vector<std::size_t> audible;
  for (std::size_t i = 0; i < n; ++i) {
    if (levels[i] > kAudibleDb) {
      audible.push_back(i);
    }
  }
  if (audible.size() < kMinAudible) {
    return std::nullopt;
  }
  ReferenceAudioStats stats;
  double square_sum = 0;
  for (const float sample : samples) {
    square_sum += static_cast<double>(sample) * static_cast<double>(sample);
  }
  const double mean_square =
      square_sum / static_cast<double>(std::max<std::size_t>(samples.size(), 1));
  stats.mean_db = mean_square > 1e-10 ? round2(10.0 * std::log10(mean_square)) : kSilentDb;

  const double p90 = percentile(levels, 0.9);
  const double p10 = percentile(levels, 0.1);
  const double range = p90 - p10;
  // The two bounds meet at a range of 28 dB. With p10 -60 and p90 -20 the threshold is -42; with
  // p10 -40 it is -34, held 6 dB above the background.
  const double threshold = std::max(p10 + 6, p90 - 22);

  std::vector<bool> active(n);
  std::size_t active_count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    active[i] = levels[i] >= threshold;
    active_count += active[i] ? 1 : 0;
  }
  const double active_share = static_cast<double>(active_count) / static_cast<double>(n);
  const Pauses pauses = find_pauses(active);
  const double analysed_sec = static_cast<double>(n) * kWindow50Sec;
  stats.pauses_per_min =
      round2(static_cast<double>(pauses.count) / std::max(analysed_sec / 60.0, 1e-9));
  if (pauses.count > 0) {
    stats.avg_pause_sec = round2(pauses.total_sec / static_cast<double>(pauses.count));
    stats.longest_pause_sec = round2(pauses.longest_sec);
  }

  stats.bed_present = p10 > -55 && range < 26;
  // Quietest first: between words the background is heard with the least speech over it.
  std::stable_sort(audible.begin(), audible.end(),
                   [&](std::size_t a, std::size_t b) { return levels[a] < levels[b]; });
  // At least 10 audible windows are guaranteed here, so at least one is measured and the median
  // has input. The cap bounds the number of transforms on long recordings.
  const std::size_t measured = std::min(audible.size() / 6, kMaxBedWindows);
  std::vector<double> flatness;
  flatness.reserve(measured);
  for (std::size_t k = 0; k < measured; ++k) {
    flatness.push_back(spectral_flatness(samples, audible[k]));
  }
  const double median_flatness = percentile(flatness, 0.5);
  stats.bed_flatness = round3(median_flatness);
  stats.music_likely = stats.bed_present && median_flatness < 0.12;
  if (stats.music_likely) {
    stats.music_rel_db = round2(p10 - p90);
  }
  // Both limits are tighter than those for music_likely, so medium confidence implies that music
  // was reported.
  stats.music_confidence =
      p10 > -55 && median_flatness < 0.06 && range < 18 ? Confidence::medium : Confidence::low;

  const std::size_t peaks = count_syllable_peaks(window_levels(samples, kWindow10), threshold);
  // Pauses are taken out of the time: 120 peaks in 40 s with 10 s of pauses give 240 per minute.
  // The lower bound prevents a division by zero when pauses fill the whole recording.
  stats.syllables_per_min =
      round2(static_cast<double>(peaks) / std::max((analysed_sec - pauses.total_sec) / 60.0, 1e-9));
  // Peak counting sees levels alone and cannot tell a beat from a syllable, so likely music lowers
  // the confidence.
  stats.pace_confidence =
      active_share >= 0.3 && !stats.music_likely ? Confidence::medium : Confidence::low;
  stats.speech_db = round2(p90);
  stats.floor_db = round2(p10);
  stats.active_ratio = round2(active_share);
  return stats;
}

}  // namespace zorvik::reference
