// The arithmetic the export model shares: seconds to whole frames at an export rate and back,
// the picture scales of a clip in the frame, the picture keyframes of a main clip (a preset
// camera move or keyframed zoom) and their clean-up, and the level curve of the music bed with
// its fades and its ducking under speech. Every keyframe value is rounded to four decimals so
// the same timeline always gives the same project file. Pure; nothing here fails.
#pragma once

#include "edl/edl.hpp"
#include "export/frame_rate.hpp"
#include "media/framing.hpp"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace zorvik::exports {

// A picture keyframe: `x`, `y` are where the picture's centre sits relative to the frame's
// centre, in frame pixels, with the picture scaled by `scale` about the frame's centre.
struct MotionKey {
  std::int64_t frame = 0;  // from the clip's first frame
  double scale = 1;
  double x = 0;
  double y = 0;
  bool operator==(const MotionKey&) const = default;
};

struct VolumeKey {
  std::int64_t frame = 0;  // from the clip's first frame
  double level = 1;        // linear gain
  bool operator==(const VolumeKey&) const = default;
};

// (seconds from the start of the music range, level), sorted by time.
struct LevelPoint {
  double time = 0;
  double level = 0;
  bool operator==(const LevelPoint&) const = default;
};

// Halves away from zero, saturating at the 64-bit range; NaN gives 0.
std::int64_t round_to_i64(double value);
// round(t × rate), halves away from zero; NaN gives 0, values beyond 64 bits saturate.
std::int64_t seconds_to_frames(double seconds, FrameRate rate);
double frames_to_seconds(std::int64_t frames, FrameRate rate);
// The whole frames a file of `duration` seconds really supplies.
std::int64_t media_frame_count(double duration, FrameRate rate);
// Four decimals, halves away from zero.
double round4(double value);

struct FitScales {
  double scale = 1;      // relative to the media's own pixels
  double fit_scale = 1;  // relative to the picture contained in the frame
  bool operator==(const FitScales&) const = default;
};
// Contained (`contain`) or covering scale of a picture in the frame, times `zoom`; both are the
// zoom when the picture size is unknown (0).
FitScales fit_scales(bool contain, std::uint32_t picture_width, std::uint32_t picture_height,
                     std::uint32_t frame_width, std::uint32_t frame_height, double zoom);

// A preset camera move over a clip of `frames` frames.
struct MotionPreset {
  std::optional<media::MotionKind> kind;
  std::optional<double> zoom;
  std::optional<media::Focus> focus;
};
std::vector<MotionKey> motion_preset_keys(std::uint32_t frame_width, std::uint32_t frame_height,
                                          std::uint32_t picture_width, std::uint32_t picture_height,
                                          const MotionPreset& motion, std::int64_t frames);

// The keys of a keyframed zoom over a clip of `frames` frames (none when no key leaves 1).
std::vector<MotionKey> zoom_keys(std::uint32_t frame_width, std::uint32_t frame_height,
                                 const media::RangeZoom& zoom, std::int64_t frames, FrameRate rate);

// Keys on the same frame become a one-frame jump where there is room, else merge; keys equal to
// both neighbours go.
std::vector<MotionKey> tidy_motion_keys(const std::vector<MotionKey>& keys);

// The music bed's level over a range of `length` seconds: fades, and ducking to `duck` over the
// speech spans (seconds from the range start), which `clamp_merge_spans` cleans first.
using SpeechSpan = edl::TimeSpan;
std::vector<LevelPoint> music_level_points(double length, double gain, double duck,
                                           double fade_in_ms, double fade_out_ms,
                                           const std::vector<SpeechSpan>& speech);

// The level at `time`, linear between points (1 without points).
double envelope_at(const std::vector<LevelPoint>& points, double time);

// The keys of one music piece [start, end) of a range starting at `range_start` (frames).
std::vector<VolumeKey> piece_volume_keys(const std::vector<LevelPoint>& points, std::int64_t start,
                                         std::int64_t end, std::int64_t range_start,
                                         FrameRate rate);

}  // namespace zorvik::exports
