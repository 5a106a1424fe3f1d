/*
 * Turns the JSON that ffprobe prints into a MediaInfo. parse_ffprobe_json parses the text, picks
 * one picture stream and one sound stream, and fills the result from them and from the container's
 * own section. Lookups go through json_member and a typed reader, so a member that is missing, of
 * the wrong type or unreadable comes out as absent and does not fail the whole reading. Only text
 * that does not parse, or a file with neither kind of stream, is an error. The picture stream is
 * read before the orientation and the HDR mark are worked out, because both rest on what it
 * stores.
 */
#include "media/ffprobe_json.hpp"

#include "core/app_error.hpp"
#include "core/json.hpp"
#include "media/decimal_text.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace zorvik::media {
namespace {

using Json = nlohmann::json;

// Reads a whole number given either as a JSON number or as text, since ffprobe prints a width as
// 1920 but a sample rate as "48000". A value too large for T is refused rather than wrapped:
// 4294967296 read as 32 bits gives nothing.
template <typename T>
std::optional<T> json_unsigned(const Json& value) {
  if (value.is_string()) {
    const auto number = parse_decimal_u64(core::trim_unicode(value.get_ref<const std::string&>()));
    if (number && *number <= std::numeric_limits<T>::max()) {
      return static_cast<T>(*number);
    }
    return std::nullopt;
  }
  // Only whole numbers: 25.0 and 25.5 stay floats in the JSON value and do not read.
  if (value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0)) {
    // Values held as unsigned pass on the first test alone, so one above the signed range is never
    // looked at as a negative number.
    const auto number = value.get<std::uint64_t>();
    if (number <= std::numeric_limits<T>::max()) {
      return static_cast<T>(number);
    }
  }
  return std::nullopt;
}

std::optional<std::string> string_member(const Json& object, std::string_view key) {
  const Json* value = json_member(object, key);
  if (value == nullptr || !value->is_string()) {
    return std::nullopt;
  }
  return value->get<std::string>();
}

// `read` must return an optional. A missing member and one that `read` refuses give the same empty
// answer, so callers need only one fallback.
template <typename Read>
auto read_member(const Json& object, std::string_view key, Read read)
    -> decltype(read(std::declval<const Json&>())) {
  const Json* value = json_member(object, key);
  if (value == nullptr) {
    return std::nullopt;
  }
  return read(*value);
}

// Cover art inside a sound file is listed as a video stream with this mark. Without the test, a
// song with a cover would be taken for a video.
bool is_attached_picture(const Json& stream) {
  const Json* disposition = json_member(stream, "disposition");
  if (disposition == nullptr || !disposition->is_object()) {
    return false;
  }
  const Json* attached = json_member(*disposition, "attached_pic");
  return attached != nullptr && attached->is_number_integer() && attached->get<std::int64_t>() == 1;
}

bool has_codec_type(const Json& stream, std::string_view type) {
  const Json* codec_type = json_member(stream, "codec_type");
  return codec_type != nullptr && codec_type->is_string() &&
         codec_type->get_ref<const std::string&>() == type;
}

// The display-matrix angle (counter-clockwise) as given, else the older clockwise `rotate` tag
// negated, so both forms of an upright phone video give 270.
std::uint32_t stream_rotation(const Json& stream) {
  if (const Json* side_data = json_member(stream, "side_data_list");
      side_data != nullptr && side_data->is_array()) {
    for (const auto& entry : *side_data) {
      if (!entry.is_object()) {
        continue;
      }
      // The first entry with a readable angle decides, even when that angle is 0; the `rotate` tag
      // is then not consulted.
      if (const auto rotation = read_member(entry, "rotation", json_f64)) {
        return normalize_rotation(*rotation);
      }
    }
  }
  if (const Json* tags = json_member(stream, "tags"); tags != nullptr) {
    if (const auto rotate = read_member(*tags, "rotate", json_f64)) {
      return normalize_rotation(-*rotate);
    }
  }
  return 0;
}

// "num:den" (or "num/den"), reduced; [1, 1] unless both sides are positive, differ by more
// than 1 % and are within 99 times of each other (ffprobe prints 0:1 or N/A when it does not
// know).
std::array<std::uint32_t, 2> parse_sar(const std::optional<std::string>& text) {
  // Exactly {1, 1} stands for square pixels, and read_video_stream compares against it to decide
  // whether the width needs correcting.
  const std::array<std::uint32_t, 2> square{1, 1};
  if (!text) {
    return square;
  }
  std::string_view value = *text;
  auto split = value.find(':');
  if (split == std::string_view::npos) {
    split = value.find('/');
  }
  if (split == std::string_view::npos) {
    return square;
  }
  const auto numerator = parse_decimal_u32(core::trim_unicode(value.substr(0, split)));
  const auto denominator = parse_decimal_u32(core::trim_unicode(value.substr(split + 1)));
  if (!numerator || !denominator || *numerator < 1 || *denominator < 1) {
    return square;
  }
  // In whole numbers, so that exactly 1 % (101:100) counts as square as intended.
  const std::uint64_t larger = std::max(*numerator, *denominator);
  const std::uint64_t smaller = std::min(*numerator, *denominator);
  // With 101:100 the left side is 100 and the ratio counts as square; with 102:100 it is 200, so
  // the ratio stays and is reduced to 51:50. The 64-bit values keep the multiplications from
  // overflowing.
  if (100 * (larger - smaller) <= *denominator || larger > 99 * smaller) {
    return square;
  }
  const auto divisor = std::gcd(*numerator, *denominator);
  return {*numerator / divisor, *denominator / divisor};
}

double round_to_thousandths(double value) {
  return std::round(value * 1000.0) / 1000.0;
}

}  // namespace

// The pointer leads into `object` and is valid only while that value lives unchanged. A member
// that holds JSON null is still found, so callers check the type themselves.
const nlohmann::json* json_member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) {
    return nullptr;
  }
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<double> json_f64(const nlohmann::json& value) {
  if (value.is_string()) {
    return parse_decimal_f64(core::trim_unicode(value.get_ref<const std::string&>()));
  }
  if (value.is_number()) {
    return value.get<double>();
  }
  return std::nullopt;
}

std::optional<std::uint32_t> json_u32(const nlohmann::json& value) {
  return json_unsigned<std::uint32_t>(value);
}

std::optional<std::uint64_t> json_u64(const nlohmann::json& value) {
  return json_unsigned<std::uint64_t>(value);
}

// "30000/1001" gives about 29.97 and "25" gives 25, over the default denominator of 1. ffprobe's
// "0/0" for an unknown rate gives nothing, which lets the caller try another field.
std::optional<double> parse_ratio(std::optional<std::string_view> text) {
  if (!text) {
    return std::nullopt;
  }
  // The views cut below point into this string, so it has to stay alive until the end.
  const std::string trimmed = core::trim_unicode(*text);
  const std::string_view value = trimmed;
  std::optional<double> numerator;
  std::optional<double> denominator = 1.0;
  if (const auto slash = value.find('/'); slash != std::string_view::npos) {
    numerator = parse_decimal_f64(core::trim_unicode(value.substr(0, slash)));
    denominator = parse_decimal_f64(core::trim_unicode(value.substr(slash + 1)));
  } else {
    numerator = parse_decimal_f64(value);
  }
  if (!numerator || *numerator <= 0 || !denominator || *denominator <= 0) {
    return std::nullopt;
  }
  return *numerator / *denominator;
}

std::uint32_t normalize_rotation(double degrees) {
  if (std::isnan(degrees)) {
    return 0;
  }
  const double rounded = std::round(degrees);
  std::int64_t whole = 0;
  // The literal is 2^63, one above the largest signed 64-bit value. Converting a double at or past
  // it is undefined, so such angles, infinities included, are pinned to the limits first.
  if (rounded >= 9.2233720368547758e18) {
    whole = std::numeric_limits<std::int64_t>::max();
  } else if (rounded <= -9.2233720368547758e18) {
    whole = std::numeric_limits<std::int64_t>::min();
  } else {
    whole = static_cast<std::int64_t>(rounded);
  }
  std::int64_t turn = whole % 360;
  // The remainder keeps the sign of the angle: -90 becomes 270 here.
  if (turn < 0) {
    turn += 360;
  }
  // Adding 45 before the whole division picks the nearest quarter turn: 44 gives 0 and 45 gives
  // 90. From 315 up the result is 360, which the last remainder brings back to 0.
  return static_cast<std::uint32_t>(((turn + 45) / 90 * 90) % 360);
}

namespace {

// The container's duration, or else the longest stream's.
double probed_duration(const Json& format, const Json& streams) {
  // A container duration of zero or less counts as unknown, and the streams are asked instead.
  if (const auto duration = read_member(format, "duration", json_f64); duration && *duration > 0) {
    return *duration;
  }
  // Starting from 0 means a negative length never wins, and 0 is the answer when no stream states
  // one.
  double longest = 0;
  for (const auto& stream : streams) {
    if (!stream.is_object()) {
      continue;
    }
    if (const auto length = read_member(stream, "duration", json_f64);
        length && !std::isnan(*length)) {
      longest = std::max(longest, *length);
    }
  }
  return longest;
}

// The picture's facts from its stream into `info`: coded and shown size (the sample aspect and
// the rotation applied), codec and colour. Answers the frame rate it states.
double read_video_stream(const Json& video, MediaInfo& info) {
  info.has_video = true;
  // A size that is missing or unreadable is stored as 0, which the width correction below tests
  // for.
  info.coded_width = read_member(video, "width", json_u32).value_or(0);
  info.coded_height = read_member(video, "height", json_u32).value_or(0);
  info.rotation = stream_rotation(video);
  info.sar = parse_sar(string_member(video, "sample_aspect_ratio"));
  const auto average = string_member(video, "avg_frame_rate");
  const auto real = string_member(video, "r_frame_rate");
  // The average rate comes first; the other is parsed only when the average is absent or unusable.
  // Both strings are kept in locals because parse_ratio receives views into them.
  const double frame_rate =
      parse_ratio(average ? std::optional<std::string_view>(*average) : std::nullopt)
          .or_else([&] {
            return parse_ratio(real ? std::optional<std::string_view>(*real) : std::nullopt);
          })
          .value_or(0.0);
  info.video_codec = string_member(video, "codec_name");
  info.pix_fmt = string_member(video, "pix_fmt");
  info.color_transfer = string_member(video, "color_transfer");
  info.color_space = string_member(video, "color_space");
  info.color_range = string_member(video, "color_range");

  std::uint32_t display_width = info.coded_width;
  const std::uint32_t display_height = info.coded_height;
  // An unknown width of 0 must skip this step, since the minimum applied below would turn it into
  // 2.
  if (info.coded_width != 0 && info.sar != std::array<std::uint32_t, 2>{1, 1}) {
    // Kept even, as encoders need.
    const double half = static_cast<double>(info.sar[0]) * info.coded_width / info.sar[1] * 0.5;
    // Rounding the half and doubling it gives an even width: 1440 at 4:3 becomes 960 × 2 = 1920,
    // and 720 at 40:33 is 872.7, so 436 × 2 = 872.
    const double rounded = std::max(1.0, std::round(half));
    display_width = static_cast<std::uint32_t>(
        std::min(2.0 * rounded, static_cast<double>(std::numeric_limits<std::uint32_t>::max())));
  }
  info.width = display_width;
  info.height = display_height;
  // The swap comes after the aspect correction, because the sample aspect belongs to the coded,
  // unturned picture. A 1920×1080 stream turned by 270 is shown as 1080×1920, while the coded size
  // stays as it was.
  if (info.rotation == 90 || info.rotation == 270) {
    std::swap(info.width, info.height);
  }
  return frame_rate;
}

}  // namespace

std::expected<MediaInfo, std::string> parse_ffprobe_json(std::string_view path_text,
                                                         std::string_view text,
                                                         std::uint64_t file_size) {
  auto parsed = core::parse_json(text);
  if (!parsed) {
    return std::unexpected("ffprobe json: " + parsed.error());
  }
  const Json& root = *parsed;
  static const Json kNoStreams = Json::array();
  static const Json kNoFormat = Json::object();
  const Json* streams_member = json_member(root, "streams");
  const Json& streams =
      streams_member != nullptr && streams_member->is_array() ? *streams_member : kNoStreams;
  const Json* format_member = json_member(root, "format");
  const Json& format =
      format_member != nullptr && format_member->is_object() ? *format_member : kNoFormat;

  // Both point into the parsed document, which must stay alive and unchanged until the result is
  // filled.
  const Json* video = nullptr;
  const Json* audio = nullptr;
  for (const auto& stream : streams) {
    if (!stream.is_object()) {
      continue;
    }
    // The first match of each kind wins, and later streams of that kind affect only the duration.
    if (video == nullptr && has_codec_type(stream, "video") && !is_attached_picture(stream)) {
      video = &stream;
    }
    if (audio == nullptr && has_codec_type(stream, "audio")) {
      audio = &stream;
    }
  }
  if (video == nullptr && audio == nullptr) {
    return std::unexpected("no audio or video stream");
  }

  MediaInfo info;
  info.path = std::string(path_text);

  info.duration = probed_duration(format, streams);
  const double frame_rate = video != nullptr ? read_video_stream(*video, info) : 0.0;
  // 30000/1001 is stored as 29.97, still close enough for format_fps to turn it back into the
  // exact fraction.
  info.fps = round_to_thousandths(frame_rate);
  info.orientation = orientation_of(info.width, info.height);
  // These are ffprobe's names for the PQ and HLG transfer curves. An absent transfer equals
  // neither, so the mark is then false.
  info.hdr = info.color_transfer == "smpte2084" || info.color_transfer == "arib-std-b67";

  if (audio != nullptr) {
    info.has_audio = true;
    info.audio_codec = string_member(*audio, "codec_name");
    info.audio_sample_rate = read_member(*audio, "sample_rate", json_u32);
    info.audio_channels = read_member(*audio, "channels", json_u32);
  }

  info.format_name = string_member(format, "format_name");
  // The caller's size is used only when the container section gives none that reads.
  info.size = read_member(format, "size", json_u64).value_or(file_size);
  info.bit_rate = read_member(format, "bit_rate", json_u64);
  return info;
}

}  // namespace zorvik::media
