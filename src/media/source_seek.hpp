// Where a range of a video source begins: which source frame it starts on, and how ffmpeg is made
// to decode from at or before that frame whatever the container. The render's cuts, its b-roll
// and the editor exports all start a range by these rules, so they cut on the same frame.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::media {

// The page writes times to the millisecond: a start counts half a millisecond later, so a frame
// whose exact time was rounded down to the start's millisecond still counts as on screen.
inline constexpr double kStartSlack = 0.0005;

// The number of the source frame on screen at `start` seconds on a grid of `fps` frames a second
// (the last frame whose time is not after it). The render shows that frame first; the exports
// write it as the in-point. 0 for a start at or before the file's beginning or an unknown rate.
std::int64_t frame_on_screen_at(double start, double fps);

// How far before a start ffmpeg is asked to seek, in seconds, for containers whose seek does not
// land on a keyframe at or before its target (MPEG-TS and the like: ffmpeg lands on a packet
// after the keyframe before the target and decoding begins at the next keyframe). Covers the
// keyframe intervals of camcorders, recorders and streaming encoders (2 s and under).
inline constexpr double kSeekLead = 5.0;

// Whether ffmpeg's seek in a file of this probed container (ffprobe's `format_name`) lands on
// the keyframe at or before its target: the indexed containers (MP4/MOV, Matroska/WebM).
bool seek_lands_on_keyframe(const std::optional<std::string>& format_name);

// The seek of a range from `start` seconds: "-noaccurate_seek -ss <input>" before the input,
// after which the range's start is `offset` seconds into the decoded stream. Without a lead
// `offset` is 0; with one, the decoder begins a lead earlier and the picture and sound chains
// skip `offset` seconds.
struct SourceSeek {
  double input = 0;
  double offset = 0;
};
SourceSeek source_seek(double start, const std::optional<std::string>& format_name);

// The input options of `seek`: "-noaccurate_seek", "-ss", its `input` with 3 decimals.
std::vector<std::string> seek_input_args(const SourceSeek& seek);

// The input options of a reader that keeps ffmpeg's accurate seek where the container allows
// it: "-ss" and the start with 3 decimals without a lead, `seek_input_args` with one.
std::vector<std::string> accurate_seek_input_args(const SourceSeek& seek);

// The first filters of a source read from `seek` for readers that take the frames from the start
// on (the exact seek's way): with a lead, the frames before the start dropped and the start at
// time 0 again, and with a `duration` those from the start + duration on dropped as well; ends
// with ",". Empty without a lead.
std::string seek_lead_trim(const SourceSeek& seek, std::optional<double> duration);

}  // namespace zorvik::media
