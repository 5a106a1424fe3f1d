// Strict readers and writers of decimal numbers in the texts ffmpeg and ffprobe print and read:
// the whole text must be the number (callers trim first where white space is allowed).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::media {

// Decimal digits with an optional leading "+"; nothing on any other character or on overflow.
std::optional<std::uint64_t> parse_decimal_u64(std::string_view text);
std::optional<std::uint32_t> parse_decimal_u32(std::string_view text);

// Decimal digits with an optional sign.
std::optional<std::int64_t> parse_decimal_i64(std::string_view text);

// A finite decimal float: optional sign, digits with an optional fraction, optional exponent.
// "inf", "nan", hexadecimal forms and values beyond the double range give nothing.
std::optional<double> parse_decimal_f64(std::string_view text);

// The shortest plain decimal text (no exponent, no trailing zeros) that reads back as `value`.
std::string shortest_decimal(double value);

}  // namespace zorvik::media
