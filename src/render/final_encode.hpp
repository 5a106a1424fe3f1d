// The last passes of a render: the encoder settings the list asks for, the composition pass
// that encodes (or copies) the finished picture and encodes the sound, the join of a separately
// mixed sound with the finished picture, and the move of the finished file into place.
#pragma once

#include "core/app_error.hpp"
#include "render/edl.hpp"
#include "render/encoder_args.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::render {

// Draft renders fast whatever the list says; a list without quality and codec gets constant
// quality; otherwise the quality class gives the crf and a rate cap scaled by frame size (to
// the power 0.85) and frame rate (to the power 0.6), in steps of 100 kbit/s, at least 500.
EncoderSettings encoder_settings(RenderQuality quality, std::optional<OutputQuality> output_quality,
                                 std::optional<OutputCodec> codec, std::uint32_t width,
                                 std::uint32_t height, double fps);

// `invalid_request` when the settings ask for HEVC and ffmpeg has no libx265.
core::Status require_encoder(const EncoderSettings& settings, bool has_libx265);

// How the composition carries the output's sound: the sound half of its arguments, which
// `compose_pass_args` (compose_pass.hpp) puts beside the picture's.
enum class ComposeSoundMode {
  body = 1,  // the body's own sound, normalised when asked
  graph,     // the sound graph's "[aout]", its inputs after the body
  separate,  // none: "mix.wav" is joined to the finished picture afterwards
  // None: the body's own sound is joined to the finished picture afterwards (normalised when
  // asked), so that its loudness is measured while the picture is composed.
  body_after,
};
struct ComposeSound {
  ComposeSoundMode mode = ComposeSoundMode::body;
  std::vector<std::string> inputs;  // graph: after the body, numbered from 1
  // Statements of the filter graph (joined with ";"); with bumpers they also join the picture.
  std::vector<std::string> parts;
  std::optional<std::string> picture;  // the picture pad the parts leave; none: "0:v:0"
  double total_duration = 0;           // graph and separate: the output's length
};

// The finished picture and "mix.wav" into the output: picture copied, sound encoded once.
std::vector<std::string> picture_sound_join_args(const std::filesystem::path& picture,
                                                 const std::filesystem::path& mix,
                                                 const std::filesystem::path& out,
                                                 double total_duration);

// The body's own sound of `base` alone, through `filter` (the loudness filter; none: unchanged),
// encoded into `out` (an AAC ".m4a") exactly as the composition would have encoded it.
std::vector<std::string> body_sound_args(const std::filesystem::path& base,
                                         const std::filesystem::path& out,
                                         const std::optional<std::string>& filter);

// The finished picture and the encoded sound into the output, both copied.
std::vector<std::string> picture_sound_copy_args(const std::filesystem::path& picture,
                                                 const std::filesystem::path& sound,
                                                 const std::filesystem::path& out);

}  // namespace zorvik::render
