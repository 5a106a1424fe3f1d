#include "media/media_info.hpp"

#include "core/json.hpp"
#include "media/ffprobe_json.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <limits>

namespace zorvik::media {
namespace {

using Json = nlohmann::json;
using Failure = std::unexpected<std::string>;

template <typename T>
nlohmann::ordered_json or_null(const std::optional<T>& value) {
  if (!value) {
    return nullptr;
  }
  return *value;
}

std::string missing(std::string_view key) {
  return fmt::format("missing field `{}`", key);
}

std::string wrong_type(std::string_view key, std::string_view expected) {
  return fmt::format("field `{}`: expected {}", key, expected);
}

template <typename T>
std::optional<T> as_unsigned(const Json& value) {
  if (!value.is_number_unsigned()) {
    return std::nullopt;
  }
  const auto number = value.get<std::uint64_t>();
  if (number > std::numeric_limits<T>::max()) {
    return std::nullopt;
  }
  return static_cast<T>(number);
}

// Reads the members of the stored form, each checked for its type.
class Reader {
 public:
  explicit Reader(const Json& object) : object_(object) {}

  template <typename T>
  std::expected<T, std::string> whole(std::string_view key) const {
    const Json* value = json_member(object_, key);
    if (value == nullptr) {
      return Failure(missing(key));
    }
    const auto number = as_unsigned<T>(*value);
    if (!number) {
      return Failure(wrong_type(key, "an unsigned integer in range"));
    }
    return *number;
  }

  template <typename T>
  std::expected<std::optional<T>, std::string> optional_whole(std::string_view key) const {
    const Json* value = json_member(object_, key);
    if (value == nullptr || value->is_null()) {
      return std::optional<T>();
    }
    const auto number = as_unsigned<T>(*value);
    if (!number) {
      return Failure(wrong_type(key, "an unsigned integer in range, or null"));
    }
    return number;
  }

  std::expected<double, std::string> number(std::string_view key) const {
    const Json* value = json_member(object_, key);
    if (value == nullptr) {
      return Failure(missing(key));
    }
    if (!value->is_number()) {
      return Failure(wrong_type(key, "a number"));
    }
    return value->get<double>();
  }

  std::expected<bool, std::string> boolean(std::string_view key) const {
    const Json* value = json_member(object_, key);
    if (value == nullptr) {
      return Failure(missing(key));
    }
    if (!value->is_boolean()) {
      return Failure(wrong_type(key, "a boolean"));
    }
    return value->get<bool>();
  }

  std::expected<std::string, std::string> text(std::string_view key) const {
    const Json* value = json_member(object_, key);
    if (value == nullptr) {
      return Failure(missing(key));
    }
    if (!value->is_string()) {
      return Failure(wrong_type(key, "a string"));
    }
    return value->get<std::string>();
  }

  std::expected<std::optional<std::string>, std::string> optional_text(std::string_view key) const {
    const Json* value = json_member(object_, key);
    if (value == nullptr || value->is_null()) {
      return std::optional<std::string>();
    }
    if (!value->is_string()) {
      return Failure(wrong_type(key, "a string or null"));
    }
    return std::optional<std::string>(value->get<std::string>());
  }

  std::expected<std::array<std::uint32_t, 2>, std::string> sar() const {
    const Json* value = json_member(object_, "sar");
    if (value == nullptr) {
      return std::array<std::uint32_t, 2>{1, 1};
    }
    if (value->is_array() && value->size() == 2) {
      const auto numerator = as_unsigned<std::uint32_t>((*value)[0]);
      const auto denominator = as_unsigned<std::uint32_t>((*value)[1]);
      if (numerator && denominator) {
        return std::array<std::uint32_t, 2>{*numerator, *denominator};
      }
    }
    return Failure(wrong_type("sar", "two unsigned integers"));
  }

  std::expected<Orientation, std::string> orientation() const {
    auto name = text("orientation");
    if (!name) {
      return Failure(std::move(name.error()));
    }
    for (const auto candidate :
         {Orientation::portrait, Orientation::landscape, Orientation::square}) {
      if (*name == orientation_name(candidate)) {
        return candidate;
      }
    }
    return Failure(fmt::format("field `orientation`: unknown value `{}`", *name));
  }

 private:
  const Json& object_;
};

}  // namespace

std::string_view orientation_name(Orientation orientation) {
  switch (orientation) {
    case Orientation::portrait:
      return "portrait";
    case Orientation::landscape:
      return "landscape";
    case Orientation::square:
      return "square";
  }
  return "square";
}

Orientation orientation_of(std::uint32_t width, std::uint32_t height) {
  if (width == height) {
    return Orientation::square;
  }
  return width > height ? Orientation::landscape : Orientation::portrait;
}

nlohmann::ordered_json to_json(const MediaInfo& info) {
  nlohmann::ordered_json json = nlohmann::ordered_json::object();
  json["path"] = info.path;
  json["duration"] = info.duration;
  json["width"] = info.width;
  json["height"] = info.height;
  json["codedWidth"] = info.coded_width;
  json["codedHeight"] = info.coded_height;
  json["sar"] = {info.sar[0], info.sar[1]};
  json["rotation"] = info.rotation;
  json["orientation"] = orientation_name(info.orientation);
  json["fps"] = info.fps;
  json["hasVideo"] = info.has_video;
  json["hasAudio"] = info.has_audio;
  json["videoCodec"] = or_null(info.video_codec);
  json["audioCodec"] = or_null(info.audio_codec);
  json["pixFmt"] = or_null(info.pix_fmt);
  json["colorTransfer"] = or_null(info.color_transfer);
  json["hdr"] = info.hdr;
  json["audioSampleRate"] = or_null(info.audio_sample_rate);
  json["audioChannels"] = or_null(info.audio_channels);
  json["formatName"] = or_null(info.format_name);
  json["size"] = info.size;
  json["bitRate"] = or_null(info.bit_rate);
  return json;
}

std::expected<MediaInfo, std::string> read_media_info(const nlohmann::json& value) {
  if (!value.is_object()) {
    return Failure("expected an object");
  }
  const Reader reader(value);
  MediaInfo info;
  std::string failure;
  // Every member is read; the first failure is the one reported.
  const auto take = [&failure](auto read, auto& target) {
    if (!read) {
      if (failure.empty()) {
        failure = std::move(read.error());
      }
      return;
    }
    target = std::move(*read);
  };
  take(reader.text("path"), info.path);
  take(reader.number("duration"), info.duration);
  take(reader.whole<std::uint32_t>("width"), info.width);
  take(reader.whole<std::uint32_t>("height"), info.height);
  take(reader.whole<std::uint32_t>("codedWidth"), info.coded_width);
  take(reader.whole<std::uint32_t>("codedHeight"), info.coded_height);
  take(reader.sar(), info.sar);
  take(reader.whole<std::uint32_t>("rotation"), info.rotation);
  take(reader.orientation(), info.orientation);
  take(reader.number("fps"), info.fps);
  take(reader.boolean("hasVideo"), info.has_video);
  take(reader.boolean("hasAudio"), info.has_audio);
  take(reader.optional_text("videoCodec"), info.video_codec);
  take(reader.optional_text("audioCodec"), info.audio_codec);
  take(reader.optional_text("pixFmt"), info.pix_fmt);
  take(reader.optional_text("colorTransfer"), info.color_transfer);
  take(reader.boolean("hdr"), info.hdr);
  take(reader.optional_whole<std::uint32_t>("audioSampleRate"), info.audio_sample_rate);
  take(reader.optional_whole<std::uint32_t>("audioChannels"), info.audio_channels);
  take(reader.optional_text("formatName"), info.format_name);
  take(reader.whole<std::uint64_t>("size"), info.size);
  take(reader.optional_whole<std::uint64_t>("bitRate"), info.bit_rate);
  if (!failure.empty()) {
    return Failure(std::move(failure));
  }
  return info;
}

std::expected<MediaInfo, std::string> read_media_info_text(std::string_view text) {
  auto value = core::parse_json(text, {.refuse_duplicate_keys = true});
  if (!value) {
    return Failure(std::move(value.error()));
  }
  return read_media_info(*value);
}

}  // namespace zorvik::media
