// Internal to the readers of the edit decision list (edl_decode.cpp, edl_picture.cpp,
// edl_sound.cpp): the words of each choice and the generic record reader. Every record is
// declared once as a table of its fields (name, presence, reader) in declaration order; the table
// serves the object form and the positional form alike, so the two can never disagree.
//
// A field's reader is a plain function made from the member and the value's reader as template
// arguments, and a table is a constant array: each record type then costs the compiler one small
// function per member and one copy of `read_record`, which keeps the readers' files quick to
// build.
#pragma once

#include "render/edl.hpp"

#include "core/json_reader.hpp"

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::render::edl_fields {

using core::json_reader::Fault;
using core::json_reader::fault;
using core::json_reader::invalid_type_text;
using core::json_reader::missing_field_text;
using core::json_reader::Read;
using core::json_reader::read_bool;
using core::json_reader::read_choice;
using core::json_reader::read_list;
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
inline constexpr std::array<std::string_view, 13> kSfxWords = {
    "whoosh", "pop",   "swoosh", "click",   "ding", "chime", "buzz",
    "boom",   "riser", "typing", "shutter", "coin", "file"};
inline constexpr std::array<std::string_view, 16> kTransitionWords = {
    "punch", "whip", "flash",  "dip",  "shake", "blur",     "fade",      "slide",
    "spin",  "zoom", "glitch", "leak", "burn",  "zoomblur", "fadeblack", "fadewhite"};
inline constexpr std::array<std::string_view, 2> kStrengthWords = {"subtle", "strong"};
inline constexpr std::array<std::string_view, 9> kVoiceEffectWords = {
    "echo", "hall", "phone", "megaphone", "chipmunk", "deep", "robot", "whisper", "underwater"};
inline constexpr std::array<std::string_view, 3> kRenderQualityWords = {"draft", "preview",
                                                                        "final"};

// The readers of the plain values (edl_fields.cpp).
Read<double> read_number(const json& value);
Read<std::uint32_t> read_u32(const json& value);
Read<std::int32_t> read_i32(const json& value);
// Every text of the list may end up in a file name or a command line, so none may hold a NUL.
Read<std::string> read_text(const json& value);
Read<std::vector<double>> read_numbers(const json& value);
Read<std::vector<std::string>> read_texts(const json& value);

enum class Presence { required, optional, defaulted };

template <typename R>
struct Field {
  std::string_view name;
  Presence presence;
  Read<void> (*read)(const json&, R&);
};

template <typename>
struct MemberOf;
template <typename R, typename M>
struct MemberOf<M R::*> {
  using Record = R;
};
template <auto Member>
using RecordOf = typename MemberOf<decltype(Member)>::Record;

// The member is set from `Reader`'s value.
template <auto Member, auto Reader>
Read<void> into(const json& value, RecordOf<Member>& record) {
  auto read = Reader(value);
  if (!read) {
    return std::unexpected(std::move(read.error()));
  }
  record.*Member = std::move(*read);
  return {};
}

template <auto Member, auto Reader>
constexpr Field<RecordOf<Member>> required(std::string_view name) {
  return {name, Presence::required, &into<Member, Reader>};
}
template <auto Member, auto Reader>
constexpr Field<RecordOf<Member>> optional(std::string_view name) {
  return {name, Presence::optional, &into<Member, Reader>};
}
template <auto Member, auto Reader>
constexpr Field<RecordOf<Member>> defaulted(std::string_view name) {
  return {name, Presence::defaulted, &into<Member, Reader>};
}

template <typename R>
Read<void> read_field(const Field<R>& field, const json& value, R& record) {
  if (field.presence == Presence::optional && value.is_null()) {
    return {};  // not given; the member stays empty
  }
  if (auto read = field.read(value, record); !read) {
    return std::unexpected(under(field.name, std::move(read.error())));
  }
  return {};
}

template <typename R>
Read<R> read_record(const json& value, std::string_view name, std::span<const Field<R>> fields) {
  R record{};
  if (value.is_array()) {
    const auto length_fault = [&] {
      return fault(fmt::format("invalid length {}, expected struct {} with {} elements",
                               value.size(), name, fields.size()));
    };
    if (value.size() > fields.size()) {
      return length_fault();
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i >= value.size()) {
        if (fields[i].presence == Presence::required) {
          return length_fault();
        }
        continue;
      }
      if (auto read = read_field(fields[i], value[i], record); !read) {
        return std::unexpected(std::move(read.error()));
      }
    }
    return record;
  }
  if (!value.is_object()) {
    return fault(invalid_type_text(value, fmt::format("struct {}", name)));
  }
  for (const auto& field : fields) {
    const auto found = value.find(field.name);
    if (found == value.end()) {
      if (field.presence == Presence::required) {
        return fault(missing_field_text(field.name));
      }
      continue;
    }
    if (auto read = read_field(field, *found, record); !read) {
      return std::unexpected(std::move(read.error()));
    }
  }
  return record;
}

// A list whose items `Reader` reads.
template <typename T, auto Reader>
Read<std::vector<T>> list_of(const json& value) {
  return read_list<T>(value, Reader);
}

template <typename T>
std::expected<T, std::string> message_of(Read<T> read) {
  if (!read) {
    return std::unexpected(read.error().message());
  }
  return std::move(*read);
}

// The records one file reads and another's record holds.
// edl_picture.cpp
Read<MotionKind> read_motion(const json& v);
Read<RangeZoom> read_range_zoom(const json& v);
Read<Range> read_range(const json& v);
Read<Overlay> read_overlay(const json& v);
Read<Transition> read_transition(const json& v);
Read<Freeze> read_freeze(const json& v);
// edl_sound.cpp
Read<AudioSpec> read_audio_spec(const json& v);
Read<Music> read_music(const json& v);
Read<Sfx> read_sfx(const json& v);
Read<Dub> read_dub(const json& v);
Read<VoiceClip> read_voice_clip(const json& v);
Read<VoiceFx> read_voice_fx(const json& v);

}  // namespace zorvik::render::edl_fields
