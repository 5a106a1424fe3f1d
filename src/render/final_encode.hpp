// The last passes of a render: the encoder settings the list asks for, the composition pass
// that encodes (or copies) the finished picture and encodes the sound, the join of a separately
// mixed sound with the finished picture, and the move of the finished file into place.
#pragma once

#include "core/app_error.hpp"
#include "render/edl_names.hpp"
#include "render/encoder_args.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zorvik::render {

// The rate cap of an output at a quality class: the class's rate at the reference frame (1920 ×
// 1080 at 30 frames a second, H.264), scaled by the frame's pixels over the reference's to the
// power `pixel_exponent` (at least `pixel_floor`) and by its frame rate over the reference's to
// the power `fps_exponent` (at least `fps_floor`; a rate not known counts as the reference),
// times `hevc_factor` for HEVC, rounded to whole steps of `step_kbps`, at least `floor_kbps`.
// The page estimates a render's size by the same rule: tools/rate_rule writes these numbers into
// ui/src/lib/output/rateRule.gen.ts, and the `RateRule.UpToDate` test fails while they differ.
struct RateRule {
  double small_kbps;
  double standard_kbps;
  double high_kbps;
  double reference_pixels;
  double pixel_exponent;
  double pixel_floor;
  double reference_fps;
  double fps_exponent;
  double fps_floor;
  double hevc_factor;
  std::uint32_t step_kbps;
  std::uint32_t floor_kbps;
};

inline constexpr RateRule kRateRule{.small_kbps = 4000,
                                    .standard_kbps = 8000,
                                    .high_kbps = 16000,
                                    .reference_pixels = 1920.0 * 1080.0,
                                    .pixel_exponent = 0.85,
                                    .pixel_floor = 0.01,
                                    .reference_fps = 30,
                                    .fps_exponent = 0.6,
                                    .fps_floor = 0.1,
                                    .hevc_factor = 0.7,
                                    .step_kbps = 100,
                                    .floor_kbps = 500};

// The rate cap (kbit/s) of `kRateRule` for a quality class, codec, frame size and frame rate.
std::uint32_t rate_cap_kbps(OutputQuality quality, bool hevc, std::uint32_t width,
                            std::uint32_t height, double fps);

// Draft renders fast whatever the list says; a list without quality and codec gets constant
// quality; otherwise the quality class gives the crf and the rate cap of `kRateRule`.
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
