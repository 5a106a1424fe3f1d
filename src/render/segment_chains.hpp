// The sound chain that brings every segment into the joined timeline's one shape, 48 kHz stereo
// of an exact sample count (the picture's fit chain is the media engine's `fit_video_chain`).
// Also the escaping of a path written into a filter option and the tests of whether a colour look
// is in force.
#pragma once

#include "render/edl_names.hpp"

#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik::render {

// `input_label` followed by the chain that makes exactly `samples` samples of 48 kHz stereo
// float sound (silence added, the rest cut), faded in and out over `fade_ms` (at most half the
// segment each), ending in "[a]".
std::string segment_audio_chain(std::string_view input_label, std::uint64_t samples,
                                double fade_ms);

// A path as the value of a filter option ("lut3d=file=", "sendcmd=f="): escaped once for the
// option parser and once for the graph parser, so every character arrives as it is (a backslash
// is an ordinary file-name character here).
std::string escape_filter_path(std::string_view path);

// A look or a look file is given and its strength, when given, is above 0.
bool look_applies(const ColorAdjust& color);
// The same for the built-in "vhs" look without a look file.
bool vhs_look_applies(const ColorAdjust& color);

}  // namespace zorvik::render
