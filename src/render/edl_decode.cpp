// The readers of the edit decision list. Every record is declared once as a table of its fields
// (name, presence, reader) in declaration order; the table serves the object form and the
// positional form alike, so the two can never disagree.
#include "render/edl.hpp"

#include "core/json_reader.hpp"
#include "core/utf8.hpp"

#include <fmt/format.h>

#include <array>
#include <cstddef>
#include <functional>
#include <limits>
#include <utility>

namespace zorvik::render {

namespace {

using core::json_reader::Fault;
using core::json_reader::fault;
using core::json_reader::invalid_type_text;
using core::json_reader::missing_field_text;
using core::json_reader::Read;
using core::json_reader::read_bool;
using core::json_reader::read_list;
using core::json_reader::read_path;
using core::json_reader::read_unsigned;
using core::json_reader::under;
using nlohmann::json;

constexpr std::array<std::string_view, 6> kMotionWords = {"zoom-in",   "zoom-out", "pan-left",
                                                          "pan-right", "pan-up",   "pan-down"};
constexpr std::array<std::string_view, 5> kOverlayKindWords = {"caption", "broll", "hook", "logo",
                                                               "keyword"};
constexpr std::array<std::string_view, 3> kSpeedWords = {"slow", "ramp", "fast"};
constexpr std::array<std::string_view, 4> kCornerWords = {"top-left", "top-right", "bottom-left",
                                                          "bottom-right"};
constexpr std::array<std::string_view, 2> kShapeWords = {"circle", "rounded"};
constexpr std::array<std::string_view, 3> kFitWords = {"crop-center", "blur-pad", "fit"};
constexpr std::array<std::string_view, 3> kQualityWords = {"small", "standard", "high"};
constexpr std::array<std::string_view, 2> kCodecWords = {"h264", "hevc"};
constexpr std::array<std::string_view, 13> kSfxWords = {
    "whoosh", "pop",   "swoosh", "click",   "ding", "chime", "buzz",
    "boom",   "riser", "typing", "shutter", "coin", "file"};
constexpr std::array<std::string_view, 16> kTransitionWords = {
    "punch", "whip", "flash",  "dip",  "shake", "blur",     "fade",      "slide",
    "spin",  "zoom", "glitch", "leak", "burn",  "zoomblur", "fadeblack", "fadewhite"};
constexpr std::array<std::string_view, 2> kStrengthWords = {"subtle", "strong"};
constexpr std::array<std::string_view, 9> kVoiceEffectWords = {
    "echo", "hall", "phone", "megaphone", "chipmunk", "deep", "robot", "whisper", "underwater"};
constexpr std::array<std::string_view, 3> kRenderQualityWords = {"draft", "preview", "final"};

// "one of `a`, `b`, `c`", "`a` or `b`" or "`a`": how a refusal lists a choice's words.
template <std::size_t N>
std::string expected_words(const std::array<std::string_view, N>& words) {
  if constexpr (N == 1) {
    return fmt::format("`{}`", words[0]);
  } else if constexpr (N == 2) {
    return fmt::format("`{}` or `{}`", words[0], words[1]);
  } else {
    std::string out = "one of ";
    for (std::size_t i = 0; i < N; ++i) {
      out += fmt::format("{}`{}`", i == 0 ? "" : ", ", words[i]);
    }
    return out;
  }
}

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
  for (std::size_t i = 0; i < N; ++i) {
    if (words[i] == *text) {
      return static_cast<E>(i);
    }
  }
  return fault(fmt::format("unknown variant `{}`, expected {}", *text, expected_words(words)));
}

Read<double> read_number(const json& value) {
  if (value.is_number()) {
    return value.get<double>();
  }
  return fault(invalid_type_text(value, "f64"));
}

Read<std::uint32_t> read_u32(const json& value) {
  // A value built in code (not parsed) may hold a non-negative integer as signed.
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    const auto number = value.get<std::int64_t>();
    if (number >= 0 && number <= std::numeric_limits<std::uint32_t>::max()) {
      return static_cast<std::uint32_t>(number);
    }
  }
  return read_unsigned<std::uint32_t>(value, "u32");
}

Read<std::int32_t> read_i32(const json& value) {
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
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
  return fault(invalid_type_text(value, "i32"));
}

// Every text of the list may end up in a file name or a command line, so none may hold a NUL.
Read<std::string> read_text(const json& value) {
  return read_path(value);
}

Read<std::vector<double>> read_numbers(const json& value) {
  return read_list<double>(value, read_number);
}

Read<std::vector<std::string>> read_texts(const json& value) {
  return read_list<std::string>(value, read_text);
}

enum class Presence { required, optional, defaulted };

template <typename R>
struct Field {
  std::string_view name;
  Presence presence;
  std::function<Read<void>(const json&, R&)> read;
};

// The member is set from `reader`'s value.
template <typename R, typename M, typename Reader>
std::function<Read<void>(const json&, R&)> into(M R::*member, Reader reader) {
  return [member, reader](const json& value, R& record) -> Read<void> {
    auto read = reader(value);
    if (!read) {
      return std::unexpected(std::move(read.error()));
    }
    record.*member = std::move(*read);
    return {};
  };
}

template <typename R, typename M, typename Reader>
Field<R> required(std::string_view name, M R::*member, Reader reader) {
  return {name, Presence::required, into(member, reader)};
}
template <typename R, typename M, typename Reader>
Field<R> optional(std::string_view name, M R::*member, Reader reader) {
  return {name, Presence::optional, into(member, reader)};
}
template <typename R, typename M, typename Reader>
Field<R> defaulted(std::string_view name, M R::*member, Reader reader) {
  return {name, Presence::defaulted, into(member, reader)};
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
Read<R> read_record(const json& value, std::string_view name, const std::vector<Field<R>>& fields) {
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

template <typename T, typename Reader>
auto list_of(Reader reader) {
  return [reader](const json& value) { return read_list<T>(value, reader); };
}

Read<MotionKind> read_motion(const json& v) {
  return read_choice<MotionKind>(v, "MotionKind", kMotionWords);
}
Read<OverlayKind> read_overlay_kind(const json& v) {
  return read_choice<OverlayKind>(v, "OverlayKind", kOverlayKindWords);
}
Read<OverlaySpeed> read_speed(const json& v) {
  return read_choice<OverlaySpeed>(v, "OverlaySpeed", kSpeedWords);
}
Read<BubbleCorner> read_corner(const json& v) {
  return read_choice<BubbleCorner>(v, "BubbleCorner", kCornerWords);
}
Read<BubbleShape> read_shape(const json& v) {
  return read_choice<BubbleShape>(v, "BubbleShape", kShapeWords);
}
Read<FitMode> read_fit(const json& v) {
  return read_choice<FitMode>(v, "FitMode", kFitWords);
}
Read<OutputQuality> read_quality(const json& v) {
  return read_choice<OutputQuality>(v, "OutputQuality", kQualityWords);
}
Read<OutputCodec> read_codec(const json& v) {
  return read_choice<OutputCodec>(v, "OutputCodec", kCodecWords);
}
Read<SfxSound> read_sfx_sound(const json& v) {
  return read_choice<SfxSound>(v, "SfxSound", kSfxWords);
}
Read<TransitionKind> read_transition_kind(const json& v) {
  return read_choice<TransitionKind>(v, "TransitionKind", kTransitionWords);
}
Read<TransitionStrength> read_strength(const json& v) {
  return read_choice<TransitionStrength>(v, "TransitionStrength", kStrengthWords);
}
Read<VoiceEffect> read_voice_effect(const json& v) {
  return read_choice<VoiceEffect>(v, "VoiceEffect", kVoiceEffectWords);
}

Read<Focus> read_focus(const json& v) {
  static const std::vector<Field<Focus>> fields = {
      required("x", &Focus::x, read_number),
      required("y", &Focus::y, read_number),
  };
  return read_record(v, "Focus", fields);
}

Read<PxRect> read_px_rect(const json& v) {
  static const std::vector<Field<PxRect>> fields = {
      required("x", &PxRect::x, read_number),
      required("y", &PxRect::y, read_number),
      required("w", &PxRect::w, read_number),
      required("h", &PxRect::h, read_number),
  };
  return read_record(v, "PxRect", fields);
}

Read<ZoomKey> read_zoom_key(const json& v) {
  static const std::vector<Field<ZoomKey>> fields = {
      required("t", &ZoomKey::t, read_number),          required("z", &ZoomKey::z, read_number),
      defaulted("linear", &ZoomKey::linear, read_bool), optional("x", &ZoomKey::x, read_number),
      optional("y", &ZoomKey::y, read_number),
  };
  return read_record(v, "ZoomKey", fields);
}

Read<RangeZoom> read_range_zoom(const json& v) {
  static const std::vector<Field<RangeZoom>> fields = {
      required("keys", &RangeZoom::keys, list_of<ZoomKey>(read_zoom_key)),
      optional("x", &RangeZoom::x, read_number),
      optional("y", &RangeZoom::y, read_number),
  };
  return read_record(v, "RangeZoom", fields);
}

Read<RangeFrame> read_range_frame(const json& v) {
  static const std::vector<Field<RangeFrame>> fields = {
      required("image", &RangeFrame::image, read_text),
      required("screen", &RangeFrame::screen, read_px_rect),
  };
  return read_record(v, "RangeFrame", fields);
}

Read<Range> read_range(const json& v) {
  static const std::vector<Field<Range>> fields = {
      required("source", &Range::source, read_text),
      required("start", &Range::start, read_number),
      required("end", &Range::end, read_number),
      defaulted("mute", &Range::mute, read_bool),
      optional("gain", &Range::gain, read_number),
      optional("motion", &Range::motion, read_motion),
      optional("focus", &Range::focus, read_focus),
      optional("motionZoom", &Range::motion_zoom, read_number),
      optional("zoom", &Range::zoom, read_range_zoom),
      optional("crop", &Range::crop, read_px_rect),
      optional("frame", &Range::frame, read_range_frame),
  };
  return read_record(v, "Range", fields);
}

Read<Bumper> read_bumper(const json& v) {
  static const std::vector<Field<Bumper>> fields = {
      required("file", &Bumper::file, read_text),
      optional("duration", &Bumper::duration, read_number),
  };
  return read_record(v, "Bumper", fields);
}

Read<Transition> read_transition(const json& v) {
  static const std::vector<Field<Transition>> fields = {
      required("at", &Transition::at, read_number),
      required("kind", &Transition::kind, read_transition_kind),
      defaulted("strength", &Transition::strength, read_strength),
  };
  return read_record(v, "Transition", fields);
}

Read<Freeze> read_freeze(const json& v) {
  static const std::vector<Field<Freeze>> fields = {
      required("at", &Freeze::at, read_number),
      required("duration", &Freeze::duration, read_number),
      optional("image", &Freeze::image, read_text),
      optional("focus", &Freeze::focus, read_focus),
      defaulted("punch", &Freeze::punch, read_bool),
      defaulted("flash", &Freeze::flash, read_bool),
  };
  return read_record(v, "Freeze", fields);
}

Read<MatteRef> read_matte_ref(const json& v) {
  static const std::vector<Field<MatteRef>> fields = {
      required("source", &MatteRef::source, read_text),
      required("start", &MatteRef::start, read_number),
      required("end", &MatteRef::end, read_number),
  };
  return read_record(v, "MatteRef", fields);
}

Read<FaceBubble> read_face_bubble(const json& v) {
  static const std::vector<Field<FaceBubble>> fields = {
      defaulted("corner", &FaceBubble::corner, read_corner),
      defaulted("shape", &FaceBubble::shape, read_shape),
      optional("size", &FaceBubble::size, read_number),
      optional("focus", &FaceBubble::focus, read_focus),
  };
  return read_record(v, "FaceBubble", fields);
}

Read<Overlay> read_overlay(const json& v) {
  static const std::vector<Field<Overlay>> fields = {
      required("file", &Overlay::file, read_text),
      required("startInOutput", &Overlay::start_in_output, read_number),
      required("duration", &Overlay::duration, read_number),
      required("kind", &Overlay::kind, read_overlay_kind),
      optional("x", &Overlay::x, read_i32),
      optional("y", &Overlay::y, read_i32),
      optional("w", &Overlay::w, read_u32),
      optional("h", &Overlay::h, read_u32),
      optional("matteOf", &Overlay::matte_of, read_matte_ref),
      optional("zoom", &Overlay::zoom, read_number),
      optional("fileStart", &Overlay::file_start, read_number),
      optional("bubble", &Overlay::bubble, read_face_bubble),
      optional("speed", &Overlay::speed, read_speed),
  };
  return read_record(v, "Overlay", fields);
}

Read<AudioSpec> read_audio_spec(const json& v) {
  static const std::vector<Field<AudioSpec>> fields = {
      defaulted("fadeMs", &AudioSpec::fade_ms, read_number),
      defaulted("loudnorm", &AudioSpec::loudnorm, read_bool),
  };
  return read_record(v, "AudioSpec", fields);
}

Read<TimeSpan> read_time_span(const json& v) {
  static const std::vector<Field<TimeSpan>> fields = {
      required("start", &TimeSpan::start, read_number),
      required("end", &TimeSpan::end, read_number),
  };
  return read_record(v, "TimeSpan", fields);
}

Read<Music> read_music(const json& v) {
  static const std::vector<Field<Music>> fields = {
      required("file", &Music::file, read_text),
      required("gain", &Music::gain, read_number),
      optional("duckGain", &Music::duck_gain, read_number),
      defaulted("speech", &Music::speech, list_of<TimeSpan>(read_time_span)),
      defaulted("fadeInMs", &Music::fade_in_ms, read_number),
      defaulted("fadeOutMs", &Music::fade_out_ms, read_number),
      defaulted("underBumpers", &Music::under_bumpers, read_bool),
  };
  return read_record(v, "Music", fields);
}

Read<Sfx> read_sfx(const json& v) {
  static const std::vector<Field<Sfx>> fields = {
      required("sound", &Sfx::sound, read_sfx_sound),
      optional("file", &Sfx::file, read_text),
      required("at", &Sfx::at, read_numbers),
      required("gain", &Sfx::gain, read_number),
      optional("gains", &Sfx::gains, read_numbers),
      optional("maxSec", &Sfx::max_sec, read_number),
  };
  return read_record(v, "Sfx", fields);
}

Read<Dub> read_dub(const json& v) {
  static const std::vector<Field<Dub>> fields = {
      required("file", &Dub::file, read_text),
      defaulted("originalGain", &Dub::original_gain, read_number),
  };
  return read_record(v, "Dub", fields);
}

Read<VoiceClip> read_voice_clip(const json& v) {
  static const std::vector<Field<VoiceClip>> fields = {
      required("file", &VoiceClip::file, read_text),
      required("at", &VoiceClip::at, read_number),
      defaulted("gain", &VoiceClip::gain, read_number),
  };
  return read_record(v, "VoiceClip", fields);
}

Read<VoiceFx> read_voice_fx(const json& v) {
  static const std::vector<Field<VoiceFx>> fields = {
      required("start", &VoiceFx::start, read_number),
      required("end", &VoiceFx::end, read_number),
      required("effect", &VoiceFx::effect, read_voice_effect),
  };
  return read_record(v, "VoiceFx", fields);
}

Read<ColorAdjust> read_color_adjust(const json& v) {
  static const std::vector<Field<ColorAdjust>> fields = {
      defaulted("brightness", &ColorAdjust::brightness, read_number),
      defaulted("contrast", &ColorAdjust::contrast, read_number),
      defaulted("saturation", &ColorAdjust::saturation, read_number),
      defaulted("temperature", &ColorAdjust::temperature, read_number),
      defaulted("sharpness", &ColorAdjust::sharpness, read_number),
      defaulted("film", &ColorAdjust::film, read_bool),
      optional("look", &ColorAdjust::look, read_text),
      optional("lutFile", &ColorAdjust::lut_file, read_text),
      optional("strength", &ColorAdjust::strength, read_number),
      defaulted("vignette", &ColorAdjust::vignette, read_bool),
      defaulted("grain", &ColorAdjust::grain, read_bool),
  };
  return read_record(v, "ColorAdjust", fields);
}

Read<OutputSpec> read_output_spec(const json& v) {
  static const std::vector<Field<OutputSpec>> fields = {
      required("width", &OutputSpec::width, read_u32),
      required("height", &OutputSpec::height, read_u32),
      required("fps", &OutputSpec::fps, read_number),
      defaulted("fit", &OutputSpec::fit, read_fit),
      optional("grade", &OutputSpec::grade, read_text),
      optional("color", &OutputSpec::color, read_color_adjust),
      optional("quality", &OutputSpec::quality, read_quality),
      optional("codec", &OutputSpec::codec, read_codec),
  };
  return read_record(v, "OutputSpec", fields);
}

Read<RenderOptions> read_render_options(const json& v) {
  static const std::vector<Field<RenderOptions>> fields = {
      optional("quality", &RenderOptions::quality, read_text),
      defaulted("keepTemp", &RenderOptions::keep_temp, read_bool),
  };
  return read_record(v, "RenderOptions", fields);
}

Read<std::map<std::string, std::string>> read_sources(const json& v) {
  if (!v.is_object()) {
    return fault(invalid_type_text(v, "a map"));
  }
  std::map<std::string, std::string> sources;
  for (auto it = v.begin(); it != v.end(); ++it) {
    if (core::holds_nul(it.key())) {
      return fault(std::string(core::kNulRefusal));
    }
    auto path = read_text(it.value());
    if (!path) {
      return std::unexpected(under(it.key(), std::move(path.error())));
    }
    sources.emplace(it.key(), std::move(*path));
  }
  return sources;
}

Read<Edl> read_edl(const json& v) {
  static const std::vector<Field<Edl>> fields = {
      required("version", &Edl::version, read_u32),
      required("sources", &Edl::sources, read_sources),
      required("ranges", &Edl::ranges, list_of<Range>(read_range)),
      defaulted("overlays", &Edl::overlays, list_of<Overlay>(read_overlay)),
      required("output", &Edl::output, read_output_spec),
      defaulted("audio", &Edl::audio, read_audio_spec),
      optional("intro", &Edl::intro, read_bumper),
      optional("outro", &Edl::outro, read_bumper),
      optional("music", &Edl::music, read_music),
      defaulted("sfx", &Edl::sfx, list_of<Sfx>(read_sfx)),
      optional("dub", &Edl::dub, read_dub),
      defaulted("voice", &Edl::voice, list_of<VoiceClip>(read_voice_clip)),
      defaulted("transitions", &Edl::transitions, list_of<Transition>(read_transition)),
      defaulted("freezes", &Edl::freezes, list_of<Freeze>(read_freeze)),
      defaulted("voiceFx", &Edl::voice_fx, list_of<VoiceFx>(read_voice_fx)),
      defaulted("stabilize", &Edl::stabilize, read_texts),
  };
  return read_record(v, "Edl", fields);
}

template <typename T>
std::expected<T, std::string> message_of(Read<T> read) {
  if (!read) {
    return std::unexpected(read.error().message());
  }
  return std::move(*read);
}

}  // namespace

std::string_view word(MotionKind value) {
  return kMotionWords.at(static_cast<std::size_t>(value));
}
std::string_view word(OverlayKind value) {
  return kOverlayKindWords.at(static_cast<std::size_t>(value));
}
std::string_view word(OverlaySpeed value) {
  return kSpeedWords.at(static_cast<std::size_t>(value));
}
std::string_view word(BubbleCorner value) {
  return kCornerWords.at(static_cast<std::size_t>(value));
}
std::string_view word(BubbleShape value) {
  return kShapeWords.at(static_cast<std::size_t>(value));
}
std::string_view word(FitMode value) {
  return kFitWords.at(static_cast<std::size_t>(value));
}
std::string_view word(OutputQuality value) {
  return kQualityWords.at(static_cast<std::size_t>(value));
}
std::string_view word(OutputCodec value) {
  return kCodecWords.at(static_cast<std::size_t>(value));
}
std::string_view word(SfxSound value) {
  return kSfxWords.at(static_cast<std::size_t>(value));
}
std::string_view word(TransitionKind value) {
  return kTransitionWords.at(static_cast<std::size_t>(value));
}
std::string_view word(TransitionStrength value) {
  return kStrengthWords.at(static_cast<std::size_t>(value));
}
std::string_view word(VoiceEffect value) {
  return kVoiceEffectWords.at(static_cast<std::size_t>(value));
}
std::string_view word(RenderQuality value) {
  return kRenderQualityWords.at(static_cast<std::size_t>(value));
}

std::optional<RenderQuality> parse_render_quality(std::string_view text) {
  for (std::size_t i = 0; i < kRenderQualityWords.size(); ++i) {
    if (kRenderQualityWords[i] == text) {
      return static_cast<RenderQuality>(i);
    }
  }
  return std::nullopt;
}

std::expected<Edl, std::string> decode_edl(const json& value) {
  return message_of(read_edl(value));
}

std::expected<RenderOptions, std::string> decode_render_options(const json& value) {
  if (value.is_null()) {
    return RenderOptions{};
  }
  return message_of(read_render_options(value));
}

std::expected<std::map<std::string, std::string>, std::string> decode_sources(const json& value) {
  return message_of(read_sources(value));
}

std::expected<RangeZoom, std::string> decode_range_zoom(const json& value) {
  return message_of(read_range_zoom(value));
}

std::expected<MotionKind, std::string> decode_motion_kind(const json& value) {
  return message_of(read_motion(value));
}

std::expected<Music, std::string> decode_music(const json& value) {
  return message_of(read_music(value));
}

}  // namespace zorvik::render
