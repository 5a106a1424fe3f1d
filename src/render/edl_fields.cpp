// The plain values of the edit decision list and the words of its choices.
#include "render/edl_fields.hpp"

#include <limits>

namespace zorvik::render {

namespace edl_fields {

Read<double> read_number(const json& value) {
  // Whole numbers count as well, so 30 is read as 30.0.
  if (value.is_number()) {
    return value.get<double>();
  }
  return fault(invalid_type_text(value, "f64"));
}

Read<std::uint32_t> read_u32(const json& value) {
  // A value built in code (not parsed) may hold a non-negative integer as signed.
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    // Taken as signed first, so that a negative number is seen as such. One below 0 or above the
    // 32-bit limit falls through to the shared reader, which handles parsed values too.
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && number <= std::numeric_limits<std::uint32_t>::max()) {
      return static_cast<std::uint32_t>(number);
    }
  }
  return core::json_reader::read_unsigned<std::uint32_t>(value, "u32");
}

Read<std::int32_t> read_i32(const json& value) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  // Must come before the signed branch: the library's `is_number_integer` is true for unsigned
  // values as well, and 18446744073709551615 fetched as a signed 64-bit number would turn into −1
  // and pass.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(kMax)) {
      return static_cast<std::int32_t>(number);
    }
    return fault(fmt::format("invalid value: integer `{}`, expected i32", number));
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number >= kMin && number <= kMax) {
      return static_cast<std::int32_t>(number);
    }
    return fault(fmt::format("invalid value: integer `{}`, expected i32", number));
  }
  // Numbers with a fraction part end here too, even 3.0, since they are stored as floating point.
  return fault(invalid_type_text(value, "i32"));
}

Read<std::string> read_text(const json& value) {
  // Plain texts use the reader made for paths, so what it refuses in a file name it refuses in a
  // look or quality name too.
  return core::json_reader::read_path(value);
}

Read<std::vector<double>> read_numbers(const json& value) {
  return read_list<double>(value, read_number);
}

Read<std::vector<std::string>> read_texts(const json& value) {
  return read_list<std::string>(value, read_text);
}

}  // namespace edl_fields

// This and the overloads below use the enum's value as an index into its word list, so the two
// must keep the same order: a new value needs its word at the same place. `at` throws for a value
// beyond the list instead of reading past it.
std::string_view word(OverlayKind value) {
  return edl_fields::kOverlayKindWords.at(static_cast<std::size_t>(value));
}
std::string_view word(OverlaySpeed value) {
  return edl_fields::kSpeedWords.at(static_cast<std::size_t>(value));
}
std::string_view word(BubbleCorner value) {
  return edl_fields::kCornerWords.at(static_cast<std::size_t>(value));
}
std::string_view word(BubbleShape value) {
  return edl_fields::kShapeWords.at(static_cast<std::size_t>(value));
}
std::string_view word(OutputQuality value) {
  return edl_fields::kQualityWords.at(static_cast<std::size_t>(value));
}
std::string_view word(OutputCodec value) {
  return edl_fields::kCodecWords.at(static_cast<std::size_t>(value));
}
std::string_view word(SfxSound value) {
  return edl_fields::kSfxWords.at(static_cast<std::size_t>(value));
}
std::string_view word(TransitionKind value) {
  return edl_fields::kTransitionWords.at(static_cast<std::size_t>(value));
}
std::string_view word(TransitionStrength value) {
  return edl_fields::kStrengthWords.at(static_cast<std::size_t>(value));
}
std::string_view word(VoiceEffect value) {
  return edl_fields::kVoiceEffectWords.at(static_cast<std::size_t>(value));
}
std::string_view word(RenderQuality value) {
  return edl_fields::kRenderQualityWords.at(static_cast<std::size_t>(value));
}

// The reverse of `word(RenderQuality)`: the position of the matching word becomes the value. The
// match is exact, letter case included, and any other text gives none.
std::optional<RenderQuality> parse_render_quality(std::string_view text) {
  const auto& words = edl_fields::kRenderQualityWords;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (words[i] == text) {
      return static_cast<RenderQuality>(i);
    }
  }
  return std::nullopt;
}

}  // namespace zorvik::render
