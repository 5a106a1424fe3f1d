// Internal to the readers of the edit decision list (edl_decode.cpp, edl_picture.cpp,
// edl_sound.cpp) and of the editor export's timeline (src/export), which reuses the list's
// records and choices under the same rules: the words of each choice and their reader. Every record
// is declared once as its table in core's record table (core/record.hpp), in declaration order; the
// table serves the object form and the positional form alike, so the two can never disagree.
#pragma once

#include "edl/edl.hpp"

#include "core/json_reader.hpp"
#include "core/record.hpp"

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <expected>
#include <map>
#include <string>
#include <string_view>

namespace zorvik::edl::edl_fields {

namespace record = core::record;
using core::json_reader::Fault;
using core::json_reader::fault;
using core::json_reader::invalid_type_text;
using core::json_reader::Read;
using core::json_reader::under;
using nlohmann::json;

inline constexpr std::array<std::string_view, 5> kOverlayKindWords = {"caption", "broll", "hook",
                                                                      "logo", "keyword"};
inline constexpr std::array<std::string_view, 3> kSpeedWords = {"slow", "ramp", "fast"};
inline constexpr std::array<std::string_view, 4> kCornerWords = {"top-left", "top-right",
                                                                 "bottom-left", "bottom-right"};
inline constexpr std::array<std::string_view, 2> kShapeWords = {"circle", "rounded"};
inline constexpr std::array<std::string_view, 3> kQualityWords = {"small", "standard", "high"};
inline constexpr std::array<std::string_view, 2> kCodecWords = {"h264", "hevc"};
inline constexpr const auto& kSfxWords = kSfxSoundWords;
inline constexpr std::array<std::string_view, 16> kTransitionWords = {
    "punch", "whip", "flash",  "dip",  "shake", "blur",     "fade",      "slide",
    "spin",  "zoom", "glitch", "leak", "burn",  "zoomblur", "fadeblack", "fadewhite"};
inline constexpr std::array<std::string_view, 2> kStrengthWords = {"subtle", "strong"};
inline constexpr std::array<std::string_view, 9> kVoiceEffectWords = {
    "echo", "hall", "phone", "megaphone", "chipmunk", "deep", "robot", "whisper", "underwater"};
inline constexpr std::array<std::string_view, 3> kRenderQualityWords = {"draft", "preview",
                                                                        "final"};

// A choice: the word as a string, or an object whose one key is the word and whose value is
// null (the other spelling of a value without data).
template <typename E, std::size_t N>
Read<E> read_choice(const json& value, std::string_view enum_name,
                    const std::array<std::string_view, N>& words) {
  const std::string* text = nullptr;
  if (value.is_string()) {
    text = value.get_ptr<const std::string*>();
  } else if (value.is_object() && value.size() == 1) {
    if (!value.begin().value().is_null()) {
      return std::unexpected(
          under(value.begin().key(), Fault{{}, invalid_type_text(value.begin().value(), "unit")}));
    }
    text = &value.begin().key();
  } else {
    return fault(invalid_type_text(value, fmt::format("enum {}", enum_name)));
  }
  auto index = record::word_index(*text, words);
  if (!index) {
    return std::unexpected(std::move(index.error()));
  }
  return static_cast<E>(*index);
}

// Every text of the list may end up in a file name or a command line, so none may hold a NUL.
inline constexpr auto read_text = &record::read_path;

// The readers shared with other files (and with the editor export's timeline).
Read<MotionKind> read_motion(const json& v);
Read<FitMode> read_fit(const json& v);
Read<SfxSound> read_sfx_sound(const json& v);
// Source id to path: neither may hold a NUL.
Read<std::map<std::string, std::string>> read_sources(const json& v);

}  // namespace zorvik::edl::edl_fields

namespace zorvik::edl {

namespace record = core::record;

// The words of each choice, for writing a list and for the page's typings.
record::Words record_words(OverlayKind);
record::Words record_words(OverlaySpeed);
record::Words record_words(BubbleCorner);
record::Words record_words(BubbleShape);
record::Words record_words(OutputQuality);
record::Words record_words(OutputCodec);
record::Words record_words(TransitionKind);
record::Words record_words(TransitionStrength);
record::Words record_words(VoiceEffect);
record::Words record_words(RenderQuality);

}  // namespace zorvik::edl
