// The readers of the edit decision list itself, its output and options and its sources; the
// picture and sound records are read in edl_picture.cpp and edl_sound.cpp.
#include "render/edl_fields.hpp"

#include "core/utf8.hpp"
#include "media/framing_read.hpp"

namespace zorvik::render {

namespace edl_fields {
namespace {

// `word(OutputQuality)` draws on the same word list, so reading and writing share one spelling.
Read<OutputQuality> read_quality(const json& v) {
  return read_choice<OutputQuality>(v, "OutputQuality", kQualityWords);
}

Read<OutputCodec> read_codec(const json& v) {
  return read_choice<OutputCodec>(v, "OutputCodec", kCodecWords);
}

Read<Bumper> read_bumper(const json& v) {
  static constexpr Field<Bumper> fields[] = {
      required<&Bumper::file, read_text>("file"),
      optional<&Bumper::duration, read_number>("duration"),
  };
  return read_record<Bumper>(v, "Bumper", fields);
}

// Each entry ties a JSON key to a member and its reader, and only the quoted key belongs to the
// format: `lut_file` is read from "lutFile", so renaming the member changes nothing in the files.
// `read_number` checks the type and not the range, so limits on these values have to be kept where
// they are used.
Read<ColorAdjust> read_color_adjust(const json& v) {
  static constexpr Field<ColorAdjust> fields[] = {
      defaulted<&ColorAdjust::brightness, read_number>("brightness"),
      defaulted<&ColorAdjust::contrast, read_number>("contrast"),
      defaulted<&ColorAdjust::saturation, read_number>("saturation"),
      defaulted<&ColorAdjust::temperature, read_number>("temperature"),
      defaulted<&ColorAdjust::sharpness, read_number>("sharpness"),
      defaulted<&ColorAdjust::film, read_bool>("film"),
      optional<&ColorAdjust::look, read_text>("look"),
      optional<&ColorAdjust::lut_file, read_text>("lutFile"),
      optional<&ColorAdjust::strength, read_number>("strength"),
      defaulted<&ColorAdjust::vignette, read_bool>("vignette"),
      defaulted<&ColorAdjust::grain, read_bool>("grain"),
  };
  return read_record<ColorAdjust>(v, "ColorAdjust", fields);
}

// Width and height must be whole and not negative, while `fps` takes fractions such as 29.97.
// `quality` and `codec` are optional because leaving them out has a meaning of its own:
// `composition_copies_picture` depends on neither being asked for.
Read<OutputSpec> read_output_spec(const json& v) {
  static constexpr Field<OutputSpec> fields[] = {
      required<&OutputSpec::width, read_u32>("width"),
      required<&OutputSpec::height, read_u32>("height"),
      required<&OutputSpec::fps, read_number>("fps"),
      defaulted<&OutputSpec::fit, media::read_fit_mode>("fit"),
      optional<&OutputSpec::grade, read_text>("grade"),
      optional<&OutputSpec::color, read_color_adjust>("color"),
      optional<&OutputSpec::quality, read_quality>("quality"),
      optional<&OutputSpec::codec, read_codec>("codec"),
  };
  return read_record<OutputSpec>(v, "OutputSpec", fields);
}

// `quality` is plain text here, unlike the one in `OutputSpec`, so an unknown word is not refused
// at this step. `parse_render_quality` is what turns such a text into a choice.
Read<RenderOptions> read_render_options(const json& v) {
  static constexpr Field<RenderOptions> fields[] = {
      optional<&RenderOptions::quality, read_text>("quality"),
      defaulted<&RenderOptions::keep_temp, read_bool>("keepTemp"),
  };
  return read_record<RenderOptions>(v, "RenderOptions", fields);
}

Read<std::map<std::string, std::string>> read_sources(const json& v) {
  if (!v.is_object()) {
    return fault(invalid_type_text(v, "a map"));
  }
  std::map<std::string, std::string> sources;
  for (auto it = v.begin(); it != v.end(); ++it) {
    // `read_text` sees only the value, so the name needs its own check for a NUL.
    if (core::holds_nul(it.key())) {
      return fault(std::string(core::kNulRefusal));
    }
    auto path = read_text(it.value());
    if (!path) {
      // Puts the source's name into the fault, so the message tells which entry was wrong. The
      // first fault ends the reading.
      return std::unexpected(under(it.key(), std::move(path.error())));
    }
    sources.emplace(it.key(), std::move(*path));
  }
  return sources;
}

// A document must hold `version`, `sources`, `ranges` and `output`; the other keys may be left
// out. Each reader is given only its own piece of the JSON, so rules between pieces, such as a
// range naming a source that exists, cannot be checked here. The version is read as a number and
// compared with nothing.
Read<Edl> read_edl(const json& v) {
  static constexpr Field<Edl> fields[] = {
      required<&Edl::version, read_u32>("version"),
      required<&Edl::sources, read_sources>("sources"),
      required<&Edl::ranges, list_of<Range, read_range>>("ranges"),
      defaulted<&Edl::overlays, list_of<Overlay, read_overlay>>("overlays"),
      required<&Edl::output, read_output_spec>("output"),
      defaulted<&Edl::audio, read_audio_spec>("audio"),
      optional<&Edl::intro, read_bumper>("intro"),
      optional<&Edl::outro, read_bumper>("outro"),
      optional<&Edl::music, read_music>("music"),
      defaulted<&Edl::sfx, list_of<Sfx, read_sfx>>("sfx"),
      optional<&Edl::dub, read_dub>("dub"),
      defaulted<&Edl::voice, list_of<VoiceClip, read_voice_clip>>("voice"),
      defaulted<&Edl::transitions, list_of<Transition, read_transition>>("transitions"),
      defaulted<&Edl::freezes, list_of<Freeze, read_freeze>>("freezes"),
      defaulted<&Edl::voice_fx, list_of<VoiceFx, read_voice_fx>>("voiceFx"),
      defaulted<&Edl::stabilize, read_texts>("stabilize"),
  };
  return read_record<Edl>(v, "Edl", fields);
}

}  // namespace

}  // namespace edl_fields

// `message_of` turns the reader's result into the plain text error that callers outside
// `edl_fields` get.
std::expected<Edl, std::string> decode_edl(const nlohmann::json& value) {
  return edl_fields::message_of(edl_fields::read_edl(value));
}

std::expected<RenderOptions, std::string> decode_render_options(const nlohmann::json& value) {
  // A null stands for no options given and yields the defaults. Other values, an empty list
  // included, go through the record reader.
  if (value.is_null()) {
    return RenderOptions{};
  }
  return edl_fields::message_of(edl_fields::read_render_options(value));
}

std::expected<std::map<std::string, std::string>, std::string> decode_sources(
    const nlohmann::json& value) {
  return edl_fields::message_of(edl_fields::read_sources(value));
}

}  // namespace zorvik::render
