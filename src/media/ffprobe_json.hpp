// Reduces ffprobe's JSON ("-show_format -show_streams") to a `MediaInfo`, with the small readers
// it is built from. ffprobe writes most numbers as JSON strings and some as numbers, and leaves
// out what it does not know, so every reader answers "nothing" rather than failing.
#pragma once

#include "media/media_info.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::media {

// The `MediaInfo` of ffprobe's output `text` for the file `path_text` whose size on disk is
// `file_size` (used when the container gives none). The error is a short English text.
std::expected<MediaInfo, std::string> parse_ffprobe_json(std::string_view path_text,
                                                         std::string_view text,
                                                         std::uint64_t file_size);

// "num/den" or a plain number, as a positive ratio; nothing when either side does not read, the
// numerator is not positive or the denominator is not positive.
std::optional<double> parse_ratio(std::optional<std::string_view> text);

// A JSON string (trimmed, then a decimal number) or a JSON number. The integer readers take only
// whole non-negative numbers: 25 reads, 25.5 and -1 do not.
std::optional<double> json_f64(const nlohmann::json& value);
std::optional<std::uint32_t> json_u32(const nlohmann::json& value);
std::optional<std::uint64_t> json_u64(const nlohmann::json& value);

// The member `key` of `object`, or null when `object` is not an object or has no such member.
const nlohmann::json* json_member(const nlohmann::json& object, std::string_view key);

// Any angle in degrees snapped to the nearest quarter turn in 0..270; halfway angles go up.
std::uint32_t normalize_rotation(double degrees);

}  // namespace zorvik::media
