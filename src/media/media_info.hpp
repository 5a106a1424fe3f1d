// `MediaInfo`: the one description of a media file that the whole program shares. Import keeps
// it in each source's record, proxies, posters and analyses size their work by it, and the front
// end reads it. The JSON form writes every member in declaration order, absent values as null.
#pragma once

#include "core/record.hpp"

#include <nlohmann/json_fwd.hpp>

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::media {

enum class Orientation {
  portrait = 1,  // narrower than tall
  landscape,     // wider than tall
  square,        // equal, also audio-only files where both are 0
};

std::string_view orientation_name(Orientation orientation);
core::record::Words record_words(Orientation);
Orientation orientation_of(std::uint32_t width, std::uint32_t height);

struct MediaInfo {
  std::string path;         // the probed file, as text
  double duration = 0;      // seconds; 0 when unknown
  std::uint32_t width = 0;  // display size: pixel aspect applied, then quarter turns swapped
  std::uint32_t height = 0;
  std::uint32_t coded_width = 0;  // as stored
  std::uint32_t coded_height = 0;
  std::array<std::uint32_t, 2> sar{1, 1};  // reduced pixel aspect; [1, 1] when square or unknown
  std::uint32_t rotation = 0;              // 0, 90, 180 or 270
  Orientation orientation = Orientation::square;
  double fps = 0;          // three decimals; 0 when unknown
  bool has_video = false;  // a video stream that is not an attached picture
  bool has_audio = false;
  std::optional<std::string> video_codec = std::nullopt;
  std::optional<std::string> audio_codec = std::nullopt;
  std::optional<std::string> pix_fmt = std::nullopt;
  std::optional<std::string> color_transfer = std::nullopt;
  std::optional<std::string> color_space = std::nullopt;  // ffprobe's matrix ("bt709", ...)
  std::optional<std::string> color_range = std::nullopt;  // "tv" or "pc"
  bool hdr = false;                                       // PQ or HLG transfer
  std::optional<std::uint32_t> audio_sample_rate = std::nullopt;
  std::optional<std::uint32_t> audio_channels = std::nullopt;
  std::optional<std::string> format_name = std::nullopt;
  std::uint64_t size = 0;  // bytes
  std::optional<std::uint64_t> bit_rate = std::nullopt;

  bool operator==(const MediaInfo&) const = default;
  // {"path", "duration", "width", ... "bitRate"} in declaration order, every member written (none
  // as null). Read back, `sar` defaults to [1, 1] and the optional texts and numbers to none;
  // every other member is required and must have its type. Unknown keys are ignored.
  static const core::record::Table& fields();
};

// Reads a stored `MediaInfo` back. Parse the surrounding text with duplicate keys refused
// (core::parse_json) so that a key given twice is rejected too. The error is the reader's text.
std::expected<MediaInfo, std::string> read_media_info(const nlohmann::json& value);

// The same from a whole JSON text, duplicate keys refused.
std::expected<MediaInfo, std::string> read_media_info_text(std::string_view text);

}  // namespace zorvik::media
