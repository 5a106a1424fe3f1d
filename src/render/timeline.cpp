/*
 * Converts times in seconds to whole frames and audio samples, and adds the extra inputs to an
 * FFmpeg command. Segment lengths are quantised first; the frame total and the cut positions come
 * from those timings, and transitions and freezes are then placed against them. These steps need
 * the same rate throughout, since each snaps it the same way before counting frames. The input
 * builders append to one argument list and take a number from one shared counter, so their calls
 * must follow the order in which the inputs are meant to be numbered.
 */
#include "render/timeline.hpp"

#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_text.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::render {

namespace {

// Half away from zero, saturated to the unsigned 64-bit range (negative and NaN give 0).
std::uint64_t round_u64(double value) {
  if (!(value > 0)) {
    return 0;
  }
  const double rounded = std::round(value);
  // The literal becomes 2^64 as a double, one past the largest integer, so `>=` is needed to keep
  // the cast below in range.
  if (rounded >= 18446744073709551615.0) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return static_cast<std::uint64_t>(rounded);
}

// Half away from zero, saturated. The limits lie slightly inside the 64-bit range of about
// 9.22e18, so the cast is always defined; NaN fails the first test and gives the minimum.
std::int64_t round_i64(double value) {
  const double rounded = std::round(value);
  if (!(rounded > -9.2e18)) {
    return std::numeric_limits<std::int64_t>::min();
  }
  if (rounded > 9.2e18) {
    return std::numeric_limits<std::int64_t>::max();
  }
  return static_cast<std::int64_t>(rounded);
}

// Subtracts the smaller from the larger, as the unsigned difference would otherwise wrap.
std::uint64_t distance(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : b - a;
}

}  // namespace

// Rates are often given rounded: 29.97 becomes exactly 30000/1001 and 23.98 becomes 24000/1001,
// which stops long timelines from drifting. Other rates keep three decimals, so 25.0004 becomes
// 25.
double snap_fps(double rate) {
  for (const double ntsc : {24000.0 / 1001.0, 30000.0 / 1001.0, 60000.0 / 1001.0}) {
    if (std::abs(rate - ntsc) < 0.005) {
      return ntsc;
    }
  }
  return std::round(rate * 1000.0) / 1000.0;
}

// A span that ends before it starts gives a negative length here, which `quantise_segments` counts
// as 0.
std::vector<double> segment_lengths(const std::vector<std::pair<double, double>>& spans) {
  std::vector<double> lengths;
  lengths.reserve(spans.size());
  for (const auto& [start, end] : spans) {
    lengths.push_back(end - start);
  }
  return lengths;
}

// Rounds the running end of each segment, not each length, so errors do not add up. Three segments
// of 0.05 s at 30 per second end at 1.5, 3 and 4.5, rounded to 2, 3 and 5, so they get 2, 1 and 2
// frames; rounding each alone would give 6 in all.
std::vector<SegmentTiming> quantise_segments(const std::vector<double>& lengths, double rate) {
  const double r = snap_fps(rate);
  std::vector<SegmentTiming> timings;
  timings.reserve(lengths.size());
  double seconds = 0;
  std::uint64_t frames_before = 0;
  std::uint64_t samples_before = 0;
  for (const double length : lengths) {
    seconds += std::max(length, 0.0);
    // Every segment gets at least one frame, even one of zero length; later segments give the
    // extra frame back as the running time catches up.
    const std::uint64_t frames = std::max(frames_before + 1, round_u64(r * seconds));
    // Derived from the frame boundary rather than from the seconds, so sound and picture end
    // together at each cut.
    const std::uint64_t samples = round_u64(static_cast<double>(frames) * kSampleRate / r);
    const std::uint64_t segment_frames = frames - frames_before;
    timings.push_back(SegmentTiming{
        .samples = samples > samples_before ? samples - samples_before : 0,
        .frames = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(segment_frames, std::numeric_limits<std::uint32_t>::max())),
    });
    frames_before = frames;
    samples_before = std::max(samples, samples_before);
  }
  return timings;
}

std::uint64_t total_frames(const std::vector<SegmentTiming>& timings) {
  std::uint64_t total = 0;
  for (const auto& timing : timings) {
    total += timing.frames;
  }
  return total;
}

// The end of the last segment equals `total` and is not a cut: 2, 1 and 2 frames with a total of 5
// give cuts at 2 and 3.
std::vector<std::uint64_t> cut_frames(const std::vector<SegmentTiming>& timings,
                                      std::uint64_t total) {
  std::vector<std::uint64_t> cuts;
  std::uint64_t running = 0;
  for (const auto& timing : timings) {
    running += timing.frames;
    if (running < total) {
      cuts.push_back(running);
    }
  }
  return cuts;
}

std::vector<TransitionCut> transition_frames(const std::vector<Transition>& transitions,
                                             double rate, const std::vector<std::uint64_t>& joins,
                                             std::uint64_t tolerance, std::uint64_t total) {
  std::vector<TransitionCut> placed;
  for (const auto& transition : transitions) {
    if (!std::isfinite(transition.at)) {
      continue;
    }
    std::uint64_t frame =
        static_cast<std::uint64_t>(std::max<std::int64_t>(0, round_i64(transition.at * rate)));
    std::optional<std::uint64_t> nearest;
    for (const auto join : joins) {
      // Strictly nearer only, so the earlier of two equally near joins wins.
      if (!nearest || distance(frame, join) < distance(frame, *nearest)) {
        nearest = join;
      }
    }
    // At 30 per second with a tolerance of 3, a transition at 2.1 s is frame 63 and moves onto a
    // join at frame 60. Farther from any join it stays where it was asked for.
    if (nearest && distance(frame, *nearest) <= tolerance) {
      frame = *nearest;
    }
    // Keeps at least one frame before the transition and one after its own frame; with 5 frames,
    // only 1 to 3 qualify. A negative time was raised to 0 and is dropped here.
    if (frame >= 1 && frame + 1 < total) {
      placed.push_back(TransitionCut{frame, transition.kind, transition.strength});
    }
  }
  return placed;
}

std::vector<TransitionCut> place_transitions(const std::vector<Transition>& transitions,
                                             const std::vector<std::uint64_t>& cuts,
                                             std::uint64_t total, double rate) {
  const double r = snap_fps(rate);
  // A tenth of a second in frames, 3 at a rate of 30, and never under 1.
  const std::uint64_t tolerance = std::max<std::uint64_t>(1, round_u64(r * 0.1));
  std::vector<TransitionCut> placed = transition_frames(transitions, r, cuts, tolerance, total);
  // Runs after the snapping, so two transitions pulled onto the same cut meet here. The stable
  // sort keeps list order among equals and `unique` keeps the first, so the one listed earlier
  // wins.
  std::ranges::stable_sort(placed, {}, &TransitionCut::at);
  const auto repeated = std::ranges::unique(placed, {}, &TransitionCut::at);
  placed.erase(repeated.begin(), repeated.end());
  return placed;
}

std::vector<FreezeSpan> place_freezes(const std::vector<Freeze>& freezes, std::uint64_t total,
                                      double rate) {
  const double r = snap_fps(rate);
  const std::uint64_t last = total > 0 ? total - 1 : 0;
  std::vector<FreezeSpan> candidates;
  for (std::size_t i = 0; i < freezes.size(); ++i) {
    const auto& freeze = freezes[i];
    if (!std::isfinite(freeze.at) || !std::isfinite(freeze.duration)) {
      continue;
    }
    const std::uint64_t start = round_u64(freeze.at * r);
    const std::uint64_t length = round_u64(freeze.duration * r);
    // A freeze ends before the final frame: with 100 frames, one of 30 starting at 95 is cut to 4.
    // One that starts on the last frame or later gets 0.
    const std::uint64_t count = std::min(length, last > start ? last - start : 0);
    if (count < 2) {
      continue;
    }
    // `index` remembers the position in the caller's list, which the sort below would otherwise
    // lose.
    candidates.push_back(FreezeSpan{.start_frame = start,
                                    .frame_count = count,
                                    .image_input = std::nullopt,
                                    .focus = freeze.focus,
                                    .punch = freeze.punch,
                                    .flash = freeze.flash,
                                    .index = i});
  }
  std::ranges::stable_sort(candidates, {}, &FreezeSpan::start_frame);
  std::vector<FreezeSpan> kept;
  for (auto& candidate : candidates) {
    // Being in start order, a candidate need only be compared with the last one kept. An
    // overlapping freeze is dropped whole, not shortened: after one at 10 lasting 20 frames, the
    // next may start at 30.
    if (kept.empty() ||
        candidate.start_frame >= kept.back().start_frame + kept.back().frame_count) {
      kept.push_back(std::move(candidate));
    }
  }
  return kept;
}

// Gives FFmpeg plain decimals, 12.3456 as 12.346; a negative or non-finite time becomes zero, so
// no argument reads "nan" or "-1.000".
std::string fmt_secs3(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    return "0.000";
  }
  return fmt::format("{:.3f}", seconds);
}

std::optional<std::size_t> music_input_args(const std::optional<media::InputArgs>& file,
                                            double total_duration, std::vector<std::string>& args,
                                            InputCounter& counter) {
  if (!file) {
    return std::nullopt;
  }
  // These options must come before the file they act on. The loop is endless, so `-t` has to end
  // it; the extra second keeps the music from running out before the picture does.
  args.insert(args.end(), {"-stream_loop", "-1", "-t", fmt_secs3(total_duration + 1)});
  args.insert(args.end(), file->begin(), file->end());
  return counter.take();
}

std::vector<SfxInput> sfx_file_inputs(const std::vector<Sfx>& sfx,
                                      const std::vector<std::optional<media::InputArgs>>& files,
                                      std::vector<std::string>& args, InputCounter& counter) {
  std::vector<SfxInput> inputs;
  inputs.reserve(sfx.size());
  for (std::size_t i = 0; i < sfx.size(); ++i) {
    // Every effect gets an entry, even without a file, so results line up with `sfx` by index. The
    // entry points into `sfx`, which must stay alive and unchanged while the result is in use.
    SfxInput input{.input = std::nullopt, .sfx = &sfx[i]};
    if (i < files.size() && files[i]) {
      args.insert(args.end(), files[i]->begin(), files[i]->end());
      // A number is taken only when a file was appended; otherwise later inputs would be numbered
      // wrongly.
      input.input = counter.take();
    }
    inputs.push_back(input);
  }
  return inputs;
}

std::optional<DubInput> optional_file_input(const std::optional<Dub>& dub,
                                            const media::InputArgs& file,
                                            std::vector<std::string>& args, InputCounter& counter) {
  // Without a dub, `file` is ignored and no input number is used up.
  if (!dub) {
    return std::nullopt;
  }
  args.insert(args.end(), file.begin(), file.end());
  return DubInput{.input = counter.take(), .original_gain = dub->original_gain};
}

BumperInput bumper_input_args(const BumperFacts& bumper, double rate,
                              std::vector<std::string>& args, InputCounter& counter) {
  // A still has no length of its own, so it is looped at the output rate and cut to the bumper's
  // length. A bumper that is already video goes in without these options.
  if (bumper.still) {
    args.insert(args.end(), {"-loop", "1", "-framerate", media::format_fps(rate), "-t",
                             fmt_secs3(bumper.length)});
  }
  args.insert(args.end(), bumper.file.begin(), bumper.file.end());
  return BumperInput{.input = counter.take(), .facts = bumper};
}

}  // namespace zorvik::render
