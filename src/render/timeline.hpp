// The render's grid: every segment gets a whole number of output frames and of 48 kHz sound
// samples, with the running sample count tied to the running frame count so picture and sound
// never drift apart; transitions and freeze frames are placed on the same grid. Also the small
// builders that add the sound inputs of the mix to an ffmpeg argument list. All pure.
#pragma once

#include "media/colour_space.hpp"
#include "media/ffmpeg_input.hpp"
#include "render/edl_names.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zorvik::render {

inline constexpr double kSampleRate = 48000;

// 24000/1001, 30000/1001 or 60000/1001 within 0.005 of them, else the rate rounded to three
// decimals: the rate `format_fps` writes.
double snap_fps(double rate);

struct SegmentTiming {
  std::uint64_t samples = 0;
  std::uint32_t frames = 0;
  bool operator==(const SegmentTiming&) const = default;
};

// Per range, end − start in seconds.
std::vector<double> segment_lengths(const std::vector<std::pair<double, double>>& spans);

// At least one frame per segment; frames from the rounded running length, samples from the
// rounded running frame count.
std::vector<SegmentTiming> quantise_segments(const std::vector<double>& lengths, double rate);

std::uint64_t total_frames(const std::vector<SegmentTiming>& timings);

// The running frame count after each segment that ends before `total_frames`.
std::vector<std::uint64_t> cut_frames(const std::vector<SegmentTiming>& timings,
                                      std::uint64_t total_frames);

struct TransitionCut {
  std::uint64_t at = 0;  // the first output frame after the cut
  TransitionKind kind = TransitionKind::punch;
  TransitionStrength strength = TransitionStrength::subtle;
  bool operator==(const TransitionCut&) const = default;
};

// The transitions that fall inside the video, in list order: each on its frame at `rate`
// (negative times on frame 0), pulled onto the nearest join within `tolerance` frames (the
// earlier join on a tie), kept when it is neither frame 0 nor the last frame.
std::vector<TransitionCut> transition_frames(const std::vector<Transition>& transitions,
                                             double rate, const std::vector<std::uint64_t>& joins,
                                             std::uint64_t tolerance, std::uint64_t total_frames);

// `transition_frames` at the snapped rate with a tolerance of a tenth of a second (at least one
// frame), sorted by frame; of several on one frame the first stays.
std::vector<TransitionCut> place_transitions(const std::vector<Transition>& transitions,
                                             const std::vector<std::uint64_t>& cuts,
                                             std::uint64_t total_frames, double rate);

struct FreezeSpan {
  std::uint64_t start_frame = 0;           // the output frame that is held
  std::uint64_t frame_count = 0;           // how long it is held
  std::optional<std::size_t> image_input;  // the card image's input, set by the composition
  std::optional<Focus> focus;
  bool punch = true;
  bool flash = true;
  std::size_t index = 0;  // position in `Edl::freezes`
  bool operator==(const FreezeSpan&) const = default;
};

// Freezes of at least two frames, each inside the body and not overlapping an earlier kept one.
std::vector<FreezeSpan> place_freezes(const std::vector<Freeze>& freezes,
                                      std::uint64_t total_frames, double rate);

// The next free ffmpeg input number while inputs are appended.
struct InputCounter {
  std::size_t next = 0;
  std::size_t take() { return next++; }
};

// "-stream_loop", "-1", "-t", total + 1, then the file's input: the music repeats for the whole
// output. `file` is the input the music is read through (media's door).
std::optional<std::size_t> music_input_args(const std::optional<media::InputArgs>& file,
                                            double total_duration, std::vector<std::string>& args,
                                            InputCounter& counter);

// One input per effect that has a file (given as its door), in list order.
struct SfxInput {
  std::optional<std::size_t> input;
  const Sfx* sfx = nullptr;
};
std::vector<SfxInput> sfx_file_inputs(const std::vector<Sfx>& sfx,
                                      const std::vector<std::optional<media::InputArgs>>& files,
                                      std::vector<std::string>& args, InputCounter& counter);

// The dub file's input; its input number and the body's gain under it.
struct DubInput {
  std::size_t input = 0;
  double original_gain = 0;
};
std::optional<DubInput> optional_file_input(const std::optional<Dub>& dub,
                                            const media::InputArgs& file,
                                            std::vector<std::string>& args, InputCounter& counter);

// An intro or outro as an input: a still image looped at the output rate for its length, a
// video plainly.
struct BumperFacts {
  media::InputArgs file;  // the input it is read through
  double length = 0;
  bool still = false;
  bool has_audio = false;
  bool hdr = false;  // tone-mapped (only when ffmpeg can)
  // A video's colour space from its probe; a picture's is its frames' own.
  std::optional<media::VideoColour> colour = std::nullopt;
  // The probed display size, when the file's pixels are not square: scaled to it first.
  std::optional<std::pair<std::uint32_t, std::uint32_t>> pre_scale = std::nullopt;
};
struct BumperInput {
  std::size_t input = 0;
  BumperFacts facts;
};
BumperInput bumper_input_args(const BumperFacts& bumper, double rate,
                              std::vector<std::string>& args, InputCounter& counter);

// Seconds with exactly three decimals; a negative or non-finite value as "0.000".
std::string fmt_secs3(double seconds);

}  // namespace zorvik::render
