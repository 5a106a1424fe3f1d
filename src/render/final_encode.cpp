/*
 * Decides how the finished video is encoded and builds the ffmpeg argument lists for its sound
 * passes. `encoder_settings` picks preset, crf and rate cap, and `require_encoder` then checks its
 * result against the ffmpeg at hand. The sound reaches the picture by one of two routes:
 * `picture_sound_join_args` encodes a WAV mix while joining it, or `body_sound_args` encodes the
 * sound first and `picture_sound_copy_args` joins it without encoding. No function here runs
 * ffmpeg.
 */
#include "render/final_encode.hpp"

#include "media/ffmpeg_input.hpp"
#include "media/ffmpeg_runner.hpp"
#include "media/ffmpeg_text.hpp"
#include "render/timeline.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace zorvik::render {

namespace {

constexpr std::string_view kNoHevc = "ffmpeg ที่ใช้อยู่ไม่มีตัวเข้ารหัส HEVC (H.265) เลือก H.264 ในตั้งค่าไฟล์แทน";

// Shared by both passes that encode sound, so the two routes give the same AAC format.
const std::vector<std::string> kAacArgs{"-c:a", "aac", "-b:a", "192k", "-ar", "48000", "-ac", "2"};

// A lower crf means better quality. The two encoders' scales do not match, hence a separate value
// for each codec.
struct QualityRow {
  std::uint32_t crf_h264;
  std::uint32_t crf_hevc;
};

QualityRow quality_row(OutputQuality quality) {
  switch (quality) {
    case OutputQuality::small:
      return {26, 30};
    case OutputQuality::high:
      return {18, 22};
    case OutputQuality::standard:
      break;
  }
  // Standard leaves the switch to end here, so a value outside the enumerators also gets the
  // standard row.
  return {21, 25};
}

double base_kbps(OutputQuality quality) {
  switch (quality) {
    case OutputQuality::small:
      return kRateRule.small_kbps;
    case OutputQuality::high:
      return kRateRule.high_kbps;
    case OutputQuality::standard:
      break;
  }
  return kRateRule.standard_kbps;
}

}  // namespace

std::uint32_t rate_cap_kbps(OutputQuality quality, bool hevc, std::uint32_t width,
                            std::uint32_t height, double fps) {
  const RateRule& rule = kRateRule;
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  const double a =
      std::pow(std::max(pixels / rule.reference_pixels, rule.pixel_floor), rule.pixel_exponent);
  // A zero, negative, infinite or NaN rate takes the neutral factor 1.0 and never reaches `pow`.
  const double b =
      std::isfinite(fps) && fps > 0
          ? std::pow(std::max(fps / rule.reference_fps, rule.fps_floor), rule.fps_exponent)
          : 1.0;
  // The clamp must come before the cast, since converting a double beyond the integer's range is
  // undefined.
  const double steps = std::clamp(
      std::round((hevc ? rule.hevc_factor : 1.0) * b * a * base_kbps(quality) / rule.step_kbps),
      0.0, 4294967295.0);
  // Whole steps; at most 42949672 of 100 kbit/s for any 32-bit frame size, so this fits.
  const auto whole =
      std::max<std::uint64_t>(static_cast<std::uint64_t>(steps), rule.floor_kbps / rule.step_kbps);
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(whole * rule.step_kbps, 4294967295ULL));
}

// The order of the tests matters: draft wins over any requested quality or codec. If only a codec
// is given, the class is standard; if only a quality is given, the codec is H.264.
EncoderSettings encoder_settings(RenderQuality quality, std::optional<OutputQuality> output_quality,
                                 std::optional<OutputCodec> codec, std::uint32_t width,
                                 std::uint32_t height, double fps) {
  if (quality == RenderQuality::draft) {
    return {.mode = EncoderMode::constant,
            .maxrate_kbps = 0,
            .preset = "ultrafast",
            .crf = 28,
            .hevc = false};
  }
  if (!output_quality && !codec) {
    return {.mode = EncoderMode::constant,
            .maxrate_kbps = 0,
            .preset = "medium",
            .crf = quality == RenderQuality::final ? 18u : 21u,
            .hevc = false};
  }
  // An empty optional compares unequal to a value, so no codec means H.264.
  const bool hevc = codec == OutputCodec::hevc;
  const OutputQuality klass = output_quality.value_or(OutputQuality::standard);
  const QualityRow row = quality_row(klass);
  const double pixels = static_cast<double>(width) * static_cast<double>(height);
  std::string preset = "medium";
  // The slower preset is kept to frames of up to 2560 × 1440, which is 3686400 pixels and so just
  // under the bound.
  if (klass == OutputQuality::high && !hevc && pixels < 3686401.0) {
    preset = "slow";
  }
  return {.mode = EncoderMode::capped,
          .maxrate_kbps = rate_cap_kbps(klass, hevc, width, height, fps),
          .preset = preset,
          .crf = hevc ? row.crf_hevc : row.crf_h264,
          .hevc = hevc};
}

// Looks at the settings and not at the request: a draft of an HEVC list passes, because its
// settings already fell back to H.264.
core::Status require_encoder(const EncoderSettings& settings, bool has_libx265) {
  if (settings.hevc && !has_libx265) {
    return std::unexpected(core::app_error_new("invalid_request", std::string(kNoHevc)));
  }
  return {};
}

// Input order fixes the map indexes: the picture is 0 and the mix is 1. "-t" cuts the output at
// the given length, so a longer mix cannot outlast it.
std::vector<std::string> picture_sound_join_args(const std::filesystem::path& picture,
                                                 const std::filesystem::path& mix,
                                                 const std::filesystem::path& out,
                                                 double total_duration) {
  auto args = media::ffmpeg_base_args();
  const auto picture_input = media::own_input(picture, media::OwnFormat::mov);
  const auto mix_input = media::own_input(mix, media::OwnFormat::wav);
  args.insert(args.end(), picture_input.begin(), picture_input.end());
  args.insert(args.end(), mix_input.begin(), mix_input.end());
  args.insert(args.end(), {"-map", "0:v:0", "-map", "1:a:0", "-c:v", "copy"});
  args.insert(args.end(), kAacArgs.begin(), kAacArgs.end());
  args.insert(args.end(), {"-t", fmt_secs3(total_duration), "-movflags", "+faststart",
                           media::ffmpeg_file_arg(out)});
  return args;
}

// `base` must have a sound stream, because ffmpeg fails when "0:a:0" matches nothing.
std::vector<std::string> body_sound_args(const std::filesystem::path& base,
                                         const std::filesystem::path& out,
                                         const std::optional<std::string>& filter) {
  auto args = media::ffmpeg_base_args();
  const auto base_input = media::own_input(base, media::OwnFormat::mov);
  args.insert(args.end(), base_input.begin(), base_input.end());
  args.insert(args.end(), {"-map", "0:a:0", "-vn"});
  if (filter) {
    args.insert(args.end(), {"-af", *filter});
  }
  args.insert(args.end(), kAacArgs.begin(), kAacArgs.end());
  args.push_back(media::ffmpeg_file_arg(out));
  return args;
}

// `sound` must already be encoded, as `body_sound_args` leaves it; its ".m4a" is an MP4-family
// file and so is opened as mov.
std::vector<std::string> picture_sound_copy_args(const std::filesystem::path& picture,
                                                 const std::filesystem::path& sound,
                                                 const std::filesystem::path& out) {
  auto args = media::ffmpeg_base_args();
  const auto picture_input = media::own_input(picture, media::OwnFormat::mov);
  const auto sound_input = media::own_input(sound, media::OwnFormat::mov);
  args.insert(args.end(), picture_input.begin(), picture_input.end());
  args.insert(args.end(), sound_input.begin(), sound_input.end());
  args.insert(args.end(), {"-map", "0:v:0", "-map", "1:a:0", "-c", "copy", "-movflags",
                           "+faststart", media::ffmpeg_file_arg(out)});
  return args;
}

}  // namespace zorvik::render
