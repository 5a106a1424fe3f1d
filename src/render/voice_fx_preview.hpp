// A voice effect heard before it is placed: a short excerpt of a media file through the effect's
// filters (the render's own chains), answered as a 24 kHz mono WAV inside a data: URL.
#pragma once

#include "core/app_error.hpp"
#include "core/record.hpp"
#include "render/edl_names.hpp"

#include <optional>
#include <string>

namespace zorvik::render {

struct VoiceFxPreviewRequest {
  std::string path;                   // a media file with sound
  double start = 0;                   // seconds into it; below 0 reads from the beginning
  std::optional<double> duration;     // seconds, 0.2..3; none: 3
  std::optional<VoiceEffect> effect;  // none: the excerpt unaltered
};

// The excerpt's graph: 30 ms fades, the effect, the excerpt's length plus the effect's tail,
// 24 kHz mono, ending in "[a]".
std::string voice_fx_preview_graph(double length, std::optional<VoiceEffect> effect);

// "data:audio/wav;base64,..." of the processed excerpt. ffmpeg writes it into a file of its own
// in the system's temporary folder, created beforehand for this call alone and readable by the
// user only, and removed whatever the outcome. The run is given 60 seconds. Blocks.
core::Result<std::string> media_voice_fx_preview(const VoiceFxPreviewRequest& request);

}  // namespace zorvik::render
