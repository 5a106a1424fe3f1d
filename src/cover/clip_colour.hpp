// The colour space a clip's pixels are in, as ffmpeg's scaler names it: a picture laid over the
// clip is converted into the same space, or its colours shift against the clip's own frames.
#pragma once

#include "media/colour_space.hpp"
#include "media/ffmpeg_input.hpp"

#include <filesystem>
#include <string>

namespace zorvik::cover {

using ClipColour = media::VideoColour;

// The clip's tags read by ffprobe; a clip without tags is read as players read it (BT.709 from
// 720 lines up, BT.601 below, limited range). A probe that fails gives BT.709 limited range, the
// space of every clip the render writes.
ClipColour clip_colour(const std::filesystem::path& ffprobe, const media::InputFile& clip);

}  // namespace zorvik::cover
