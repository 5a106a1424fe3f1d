/*
 * Finds the tempo and beat times of a music file and keeps finished results in a process-wide
 * cache. Audio is decoded through ffmpeg to mono 16-bit samples, turned into an envelope of note
 * onsets, searched by autocorrelation for a beat period, and then traced by dynamic programming
 * into the chain of frames that best fits that period. The analysis works in frames, 128 samples
 * apart, and converts to seconds and beats per minute at the end. The cache is shared between
 * callers, and its mutex is held for lookups and inserts but not while decoding or analysing.
 */
#include "sound/beats.hpp"

#include "core/clock.hpp"
#include "core/utf8.hpp"
#include "files/file_errors.hpp"
#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "media/pcm_fft.hpp"
#include "media/tool_location.hpp"
#include "sound/sound_texts.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>

namespace zorvik::sound {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t kFrame = 1024;
constexpr std::size_t kHop = 128;
constexpr std::size_t kBins = kFrame / 2;  // bins 1 .. kBins - 1 count
// Frames per second, 11025 / 128. The tempo constant below is 60 times this, so tempo = constant /
// lag: a lag of 43 frames gives about 120.2 BPM. A change to the hop or the sample rate must be
// carried into both, and into the offset.
constexpr double kFrameRate = 86.1328125;
constexpr double kTempoConstant = 5167.96875;
// 768 samples at 11025 Hz, added to a frame's start time when a beat is reported.
constexpr double kBeatOffsetSec = 0.06965986394557823;
constexpr std::size_t kMeanReach = 17;
// Twice the longest lag, about 2.1 s of sound. It also keeps the divisor in autocorrelation above
// zero, since the largest lag asked for is 88.
constexpr std::size_t kFewestFrames = 174;
// Lags 25 to 87 span about 207 down to 59 BPM.
constexpr std::size_t kShortestLag = 25;
constexpr std::size_t kLongestLag = 87;
constexpr double kWeakPulse = 10;
constexpr double kSpacingWeight = 100;
constexpr double kFirstOnset = 0.05;
constexpr std::size_t kShortestTrackSamples = kBeatSampleRate;
// 600 s of 16-bit samples at 11025 Hz, and room to spare.
constexpr std::size_t kDecodedBytesLimit = 600 * kBeatSampleRate * 2 + 65536;

double round_to(double value, double scale) {
  return std::round(value * scale) / scale;
}

// The onset envelope: spectral flux less its local mean, held at 0 and above. Answers its
// largest value before normalising it to 0..1.
double onset_envelope(std::span<const float> samples, std::size_t frames,
                      std::vector<double>& envelope) {
  // A Hann window, falling to zero at both ends so that the cut edges of a frame do not smear
  // across the spectrum. The caller must supply at least kHop * (frames - 1) + kFrame samples.
  std::vector<double> window(kFrame);
  for (std::size_t i = 0; i < kFrame; ++i) {
    window[i] = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / 1023.0);
  }
  std::vector<double> flux(frames, 0.0);
  std::vector<double> re(kFrame);
  std::vector<double> im(kFrame);
  std::vector<double> previous(kBins, 0.0);
  std::vector<double> current(kBins, 0.0);
  for (std::size_t k = 0; k < frames; ++k) {
    for (std::size_t i = 0; i < kFrame; ++i) {
      re[i] = static_cast<double>(samples[kHop * k + i]) * window[i];
      // The transform works in place, so the imaginary part still holds the last frame's output
      // and has to be cleared.
      im[i] = 0;
    }
    media::fft_radix2(re, im);
    double sum = 0;
    for (std::size_t b = 1; b < kBins; ++b) {
      // The logarithm keeps loud bins from drowning quiet ones, and only rises are summed, so a
      // fading note adds nothing.
      current[b] = std::log(1 + 100 * std::sqrt(re[b] * re[b] + im[b] * im[b]));
      sum += std::max(0.0, current[b] - previous[b]);
    }
    // The first frame has no predecessor; measured against zeros, its whole spectrum would pass
    // for an onset.
    flux[k] = k == 0 ? 0 : sum;
    std::swap(previous, current);
  }
  // Prefix sums give each local mean in constant time. The window reaches 17 frames either way and
  // shrinks at the ends: frame 0 averages frames 0 to 17 and divides by 18.
  std::vector<double> prefix(frames + 1, 0.0);
  for (std::size_t i = 0; i < frames; ++i) {
    prefix[i + 1] = prefix[i] + flux[i];
  }
  envelope.assign(frames, 0.0);
  double largest = 0;
  for (std::size_t i = 0; i < frames; ++i) {
    const std::size_t lo = i - std::min(i, kMeanReach);
    const std::size_t hi = std::min(frames, i + kMeanReach + 1);
    const double mean = (prefix[hi] - prefix[lo]) / static_cast<double>(hi - lo);
    envelope[i] = std::max(0.0, flux[i] - mean);
    largest = std::max(largest, envelope[i]);
  }
  if (largest > 0) {
    for (double& value : envelope) {
      value /= largest;
    }
  }
  return largest;
}

// Divides by the number of products summed, so long lags are not marked down for overlapping less.
// Needs lag < envelope.size().
double autocorrelation(const std::vector<double>& envelope, std::size_t lag) {
  const std::size_t frames = envelope.size();
  double sum = 0;
  for (std::size_t i = 0; i + lag < frames; ++i) {
    sum += envelope[i] * envelope[i + lag];
  }
  return sum / static_cast<double>(frames - lag);
}

// The beat period in frames, refined between lags, or none without a tempo.
std::optional<double> beat_period(const std::vector<double>& envelope) {
  std::size_t best_lag = 0;
  double best_score = -1;
  for (std::size_t lag = kShortestLag; lag <= kLongestLag; ++lag) {
    // Tempos are weighted by their distance from 120 BPM in octaves, which helps choose between a
    // tempo and its half or double: 60 and 240 BPM both keep about 0.61 of their score.
    const double octaves = std::log2(kTempoConstant / static_cast<double>(lag) / 120.0);
    const double score = autocorrelation(envelope, lag) * std::exp(-0.5 * octaves * octaves);
    if (score > best_score) {
      best_score = score;
      best_lag = lag;
    }
  }
  // A silent or flat envelope correlates to zero at every lag and so has no tempo.
  if (best_score <= 1e-9) {
    return std::nullopt;
  }
  // Fits a parabola through the unweighted values around the best lag. With 0.2, 0.5 and 0.4 at
  // lags 42, 43 and 44, d is -0.4 and the offset 0.25, giving 43.25. The weighted winner need not
  // be an unweighted peak, hence the clamp to half a lag.
  const double y0 = autocorrelation(envelope, best_lag - 1);
  const double y1 = autocorrelation(envelope, best_lag);
  const double y2 = autocorrelation(envelope, best_lag + 1);
  const double d = y0 - 2 * y1 + y2;
  const double offset = std::abs(d) > 1e-12 ? std::clamp(0.5 * (y0 - y2) / d, -0.5, 0.5) : 0.0;
  return static_cast<double>(best_lag) + offset;
}

// The beat frames, in order, by dynamic programming over spacings of half to twice the period.
std::vector<std::size_t> track_beats(const std::vector<double>& envelope, double period) {
  // Needs a non-empty envelope, as the walk back starts from an existing frame.
  const std::size_t frames = envelope.size();
  const auto lo = static_cast<std::size_t>(std::llround(0.5 * period));
  const auto hi = static_cast<std::size_t>(std::llround(2 * period));
  const std::size_t shortest = std::max<std::size_t>(lo, 1);
  std::vector<double> total(frames, 0.0);
  std::vector<std::optional<std::size_t>> before(frames);
  for (std::size_t k = 0; k < frames; ++k) {
    total[k] = envelope[k];
    const std::size_t longest = std::min(k, hi);
    if (k <= lo || shortest > longest) {
      continue;
    }
    double best = 0;
    std::size_t best_spacing = 0;
    for (std::size_t d = shortest; d <= longest; ++d) {
      // Straying from the period costs the square of the log ratio, so half and double cost the
      // same, about 48. Against a period of 43, a spacing of 47 costs about 0.79.
      const double stretch = std::log(static_cast<double>(d) / period);
      const double value = total[k - d] - kSpacingWeight * stretch * stretch;
      // Values may be negative, so a spacing of 0 marks that no candidate has been taken yet.
      if (best_spacing == 0 || value > best) {
        best = value;
        best_spacing = d;
      }
    }
    // A negative best means that joining any earlier chain costs more than it brings; the frame
    // then starts a chain of its own.
    if (best >= 0) {
      total[k] = best + envelope[k];
      before[k] = k - best_spacing;
    }
  }
  // The last beat is sought within the final period, or in the whole envelope if that is shorter;
  // on a tie the later frame wins.
  const auto tail = static_cast<std::size_t>(std::ceil(period));
  std::size_t last = frames > tail ? frames - tail : 0;
  for (std::size_t k = last; k < frames; ++k) {
    if (total[k] >= total[last]) {
      last = k;
    }
  }
  std::vector<std::size_t> beats{last};
  // Each link points to an earlier frame, so the walk ends at a chain's start.
  while (before[beats.back()]) {
    beats.push_back(*before[beats.back()]);
  }
  std::ranges::reverse(beats);
  return beats;
}

struct BeatCache {
  std::mutex mutex;
  std::map<std::string, BeatGrid> grids;  // guarded by mutex
};

BeatCache& beat_cache() {
  // Never deleted, so the cache and its mutex stay usable while other statics are destroyed at
  // exit.
  static auto* cache = new BeatCache();
  return *cache;
}

// Size and write time are part of the key, so an edited file misses its old entry. None when
// either cannot be read, and the caller then works without the cache.
std::optional<std::string> cache_key(const fs::path& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  if (error) {
    return std::nullopt;
  }
  const auto written = fs::last_write_time(path, error);
  if (error) {
    return std::nullopt;
  }
  return fmt::format("{}|{}|{}", core::utf8_lossy(path.native()), size, core::unix_millis(written));
}

}  // namespace

const core::record::Table& BeatGrid::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&BeatGrid::bpm>("bpm"),
      record::written<&BeatGrid::beats>("beats"),
      record::written<&BeatGrid::strength>("strength"),
      record::written<&BeatGrid::duration_sec>("durationSec"),
  };
  static constexpr record::Table kTable{"BeatGrid", kFields};
  return kTable;
}

// Short, weak or tempo-less input is no error: the grid comes back with its duration alone. When
// beats are found, beats and strength run in parallel, one strength per beat.
BeatGrid detect_beats(std::span<const float> samples) {
  BeatGrid grid;
  const std::size_t n = samples.size();
  grid.duration_sec = round_to(static_cast<double>(n) / kBeatSampleRate, 1000);
  // Must come before the frame count, whose unsigned subtraction would wrap.
  if (n < kFrame) {
    return grid;
  }
  const std::size_t frames = (n - kFrame) / kHop + 1;
  std::vector<double> envelope;
  const double largest = onset_envelope(samples, frames, envelope);
  if (frames < kFewestFrames) {
    return grid;
  }
  const auto period = beat_period(envelope);
  if (!period || largest < kWeakPulse) {
    return grid;
  }
  grid.bpm = round_to(kTempoConstant / *period, 10);

  const auto chain = track_beats(envelope, *period);
  std::size_t first = 0;
  if (const auto onset = std::ranges::find_if(envelope, [](double v) { return v > kFirstOnset; });
      onset != envelope.end()) {
    first = static_cast<std::size_t>(onset - envelope.begin());
  }
  // The chain can run back into a silent intro; beats more than half a period before the first
  // clear onset are dropped. The test adds to b because subtracting from first could wrap.
  const auto half = static_cast<std::size_t>(std::llround(*period)) / 2;
  std::vector<std::size_t> beats;
  for (const std::size_t b : chain) {
    if (b + half >= first) {
      beats.push_back(b);
    }
  }
  std::vector<double> raw;
  for (const std::size_t b : beats) {
    // A beat may sit slightly off its onset, so its strength is the envelope's peak within two
    // frames either side.
    const std::size_t from = b >= 2 ? b - 2 : 0;
    const std::size_t to = std::min(frames, b + 3);
    raw.push_back(
        std::max(0.0, *std::max_element(envelope.begin() + static_cast<std::ptrdiff_t>(from),
                                        envelope.begin() + static_cast<std::ptrdiff_t>(to))));
  }
  // The floor avoids dividing by zero when every beat has zero strength.
  const double strongest = std::max(raw.empty() ? 0.0 : *std::ranges::max_element(raw), 1e-9);
  for (std::size_t i = 0; i < beats.size(); ++i) {
    grid.beats.push_back(
        round_to(static_cast<double>(beats[i]) / kFrameRate + kBeatOffsetSec, 1000));
    grid.strength.push_back(round_to(raw[i] / strongest, 1000));
  }
  return grid;
}

core::Result<BeatGrid> music_beats(std::string_view path_text) {
  const fs::path path{std::string(path_text)};
  std::error_code error;
  if (!fs::is_regular_file(path, error)) {
    return std::unexpected(files::file_missing_error(core::utf8_lossy(path_text)));
  }
  // Taken before decoding, so a result is filed under the size and time the file had at the start.
  const auto key = cache_key(path);
  if (key) {
    auto& cache = beat_cache();
    std::lock_guard lock(cache.mutex);
    if (const auto found = cache.grids.find(*key); found != cache.grids.end()) {
      return found->second;
    }
  }
  auto ffmpeg = media::ffmpeg_path();
  if (!ffmpeg) {
    return std::unexpected(std::move(ffmpeg.error()));
  }
  media::FfmpegRun run;
  run.program = *ffmpeg;
  run.args = media::ffmpeg_base_args();
  // Placed ahead of the input, this limits reading to the first 600 s; the reported duration is
  // that of the decoded part.
  run.args.insert(run.args.end(), {"-t", "600"});
  const auto door = media::media_input(path);
  run.args.insert(run.args.end(), door.begin(), door.end());
  run.args.insert(run.args.end(), {"-vn", "-ac", "1", "-ar", "11025", "-f", "s16le", "pipe:1"});
  run.step = std::string(texts::kBeatsStep);
  run.cancel = core::CancelFlag();
  run.stdout_limit = kDecodedBytesLimit;
  run.watch = media::deadline_watch(std::chrono::steady_clock::now() + kBeatDecodeLimit,
                                    std::string(texts::kBeatsTooSlow));
  auto decoded = media::run_ffmpeg(run);
  if (!decoded) {
    return std::unexpected(std::move(decoded.error()));
  }
  std::string_view bytes = decoded->stdout_bytes;
  // Drops a trailing odd byte, which would be half a sample: 7 bytes become 6.
  bytes = bytes.substr(0, bytes.size() & ~std::size_t{1});
  const std::vector<float> samples = media::pcm_s16_first_channel_f32(bytes, 2);
  if (samples.size() < kShortestTrackSamples) {
    return std::unexpected(
        core::app_error_new("invalid_request", std::string(texts::kBeatsTooShort)));
  }
  BeatGrid grid;
  try {
    grid = detect_beats(samples);
  } catch (const std::exception& failure) {
    return std::unexpected(core::app_error_io_boxed(texts::kAnalyseBeats, failure.what()));
  }
  if (key) {
    auto& cache = beat_cache();
    std::lock_guard lock(cache.mutex);
    // A cache past its limit is emptied whole instead of evicting single entries; dropped files
    // are simply analysed again.
    if (cache.grids.size() > kBeatCacheLimit) {
      cache.grids.clear();
    }
    cache.grids.insert_or_assign(*key, grid);
  }
  return grid;
}

}  // namespace zorvik::sound
