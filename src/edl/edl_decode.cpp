// The readers of the edit decision list itself, its output and options and its sources; the
// picture and sound records are read in edl_picture.cpp and edl_sound.cpp.
#include "edl/edl_fields.hpp"

#include "core/utf8.hpp"

#include <algorithm>
#include <string>

namespace zorvik::edl {

namespace edl_fields {

// Declared in edl_fields.hpp for other files, so it stays outside the unnamed namespace below.
// read_choice casts the word's index straight to FitMode, so media::kFitModeWords has to keep the
// order of the enumerators.
Read<FitMode> read_fit(const json& v) {
  return read_choice<FitMode>(v, "FitMode", media::kFitModeWords);
}

namespace {

// Takes "high" and {"high": null} alike; both find index 2 of kQualityWords. The enum name passed
// along serves the message for a value of the wrong type.
Read<OutputQuality> read_quality(const json& v) {
  return read_choice<OutputQuality>(v, "OutputQuality", kQualityWords);
}

Read<OutputCodec> read_codec(const json& v) {
  return read_choice<OutputCodec>(v, "OutputCodec", kCodecWords);
}

// Spells out the words of kRenderQualityWords by hand, so a word added there has to be added here
// too.
constexpr std::string_view kBadQuality = "quality ต้องเป็น draft, preview หรือ final";

// The plain reader of a tier, which read_quality_choice calls once unknown strings have been dealt
// with.
Read<RenderQuality> read_render_quality(const json& v) {
  return read_choice<RenderQuality>(v, "RenderQuality", kRenderQualityWords);
}

// A text that is none of the words is the render's own refusal, not the reader's fault.
Read<QualityChoice> read_quality_choice(const json& v) {
  // Two layers of result are in play. The outer Read fails on a malformed value, while the
  // QualityChoice inside can itself hold an error. So "ultra" reads successfully as a choice
  // holding invalid_request, whereas 5 is a fault of the reader. {"ultra": null} is no string,
  // passes this test and ends as a reader's fault as well.
  if (v.is_string() && std::ranges::find(kRenderQualityWords, v.get_ref<const std::string&>()) ==
                           kRenderQualityWords.end()) {
    return QualityChoice(
        std::unexpected(core::app_error_new("invalid_request", std::string(kBadQuality))));
  }
  // What arrives here is a known word or something other than a string, so a failure now concerns
  // the form of the value and goes to the outer layer.
  auto tier = read_render_quality(v);
  if (!tier) {
    return std::unexpected(std::move(tier.error()));
  }
  return QualityChoice(*tier);
}

}  // namespace

// Builds the map entry by entry and stops at the first bad one, so a caller gets the whole map or
// a single fault.
Read<std::map<std::string, std::string>> read_sources(const json& v) {
  // Unlike the records, sources have no positional form: a list is refused here.
  if (!v.is_object()) {
    return fault(invalid_type_text(v, "a map"));
  }
  std::map<std::string, std::string> sources;
  for (auto it = v.begin(); it != v.end(); ++it) {
    // read_text sees the path alone, so the id needs its own check for a NUL.
    if (core::holds_nul(it.key())) {
      return fault(std::string(core::kNulRefusal));
    }
    auto path = read_text(it.value());
    if (!path) {
      // Puts the source id on the fault, so that the message tells which entry was bad.
      return std::unexpected(under(it.key(), std::move(path.error())));
    }
    // The keys of a json object are unique, so emplace finds no earlier entry to keep in place of
    // this one.
    sources.emplace(it.key(), std::move(*path));
  }
  return sources;
}

}  // namespace edl_fields

// The order of the entries is the order of the positional form: a list gives file first, then
// duration. Both arrays are static because the returned reference has to outlive the call; the
// same holds for the other tables.
const record::Table& Bumper::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Bumper::file, edl_fields::read_text>("file"),
      record::optional<&Bumper::duration>("duration"),
  };
  static constexpr record::Table kTable{"Bumper", kFields, record::Form::object_or_list};
  return kTable;
}

// The keys are the names in the input and stand apart from the member names, as lutFile does for
// lut_file. A new field belongs at the end: one put before strength, now ninth, would shift the
// meaning of each later place in a list.
const record::Table& ColorAdjust::fields() {
  static constexpr record::Field kFields[] = {
      record::defaulted<&ColorAdjust::brightness>("brightness"),
      record::defaulted<&ColorAdjust::contrast>("contrast"),
      record::defaulted<&ColorAdjust::saturation>("saturation"),
      record::defaulted<&ColorAdjust::temperature>("temperature"),
      record::defaulted<&ColorAdjust::sharpness>("sharpness"),
      record::defaulted<&ColorAdjust::film>("film"),
      record::optional<&ColorAdjust::look, edl_fields::read_text>("look"),
      record::optional<&ColorAdjust::lut_file, edl_fields::read_text>("lutFile"),
      record::optional<&ColorAdjust::strength>("strength"),
      record::defaulted<&ColorAdjust::vignette>("vignette"),
      record::defaulted<&ColorAdjust::grain>("grain"),
  };
  static constexpr record::Table kTable{"ColorAdjust", kFields, record::Form::object_or_list};
  return kTable;
}

// The quality here is small, standard or high, and is not the draft, preview or final of
// RenderOptions, though both use the key "quality".
const record::Table& OutputSpec::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&OutputSpec::width>("width"),
      record::required<&OutputSpec::height>("height"),
      record::required<&OutputSpec::fps>("fps"),
      record::defaulted<&OutputSpec::fit, edl_fields::read_fit>("fit"),
      record::optional<&OutputSpec::grade, edl_fields::read_text>("grade"),
      record::optional<&OutputSpec::color>("color"),
      record::optional<&OutputSpec::quality, edl_fields::read_quality>("quality"),
      record::optional<&OutputSpec::codec, edl_fields::read_codec>("codec"),
  };
  static constexpr record::Table kTable{"OutputSpec", kFields, record::Form::object_or_list};
  return kTable;
}

const record::Table& RenderOptions::fields() {
  // The quality entry is written out because its reader fills a QualityChoice while its type is
  // given as RenderQuality.
  static constexpr record::Field kFields[] = {
      // Only read; typed for the page as the tier itself.
      record::Field{"quality", record::Presence::optional, record::Empty::null, true,
                    &record::read_into<&RenderOptions::quality, edl_fields::read_quality_choice>,
                    nullptr, &record::type_of<RenderQuality>, nullptr},
      record::defaulted<&RenderOptions::keep_temp>("keepTemp"),
  };
  static constexpr record::Table kTable{"RenderOptions", kFields, record::Form::object_or_list};
  return kTable;
}

// Version, sources, ranges and output are required. Output comes fifth, behind the defaulted
// overlays, so a list that reaches it has to hold a place for overlays too. Each name in stabilize
// goes through read_text and may hold no NUL.
const record::Table& Edl::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Edl::version>("version"),
      record::required<&Edl::sources, edl_fields::read_sources>("sources"),
      record::required<&Edl::ranges>("ranges"),
      record::defaulted<&Edl::overlays>("overlays"),
      record::required<&Edl::output>("output"),
      record::defaulted<&Edl::audio>("audio"),
      record::optional<&Edl::intro>("intro"),
      record::optional<&Edl::outro>("outro"),
      record::optional<&Edl::music>("music"),
      record::defaulted<&Edl::sfx>("sfx"),
      record::optional<&Edl::dub>("dub"),
      record::defaulted<&Edl::voice>("voice"),
      record::defaulted<&Edl::transitions>("transitions"),
      record::defaulted<&Edl::freezes>("freezes"),
      record::defaulted<&Edl::voice_fx>("voiceFx"),
      record::defaulted<&Edl::stabilize, record::list_of<std::string, edl_fields::read_text>>(
          "stabilize"),
  };
  static constexpr record::Table kTable{"Edl", kFields, record::Form::object_or_list};
  return kTable;
}

// The table of Edl drives the read, and message_of turns a fault into the plain text that callers
// receive.
std::expected<Edl, std::string> decode_edl(const nlohmann::json& value) {
  return record::message_of(record::read<Edl>(value));
}

std::expected<RenderOptions, std::string> decode_render_options(const nlohmann::json& value) {
  // Null stands for no options given and yields the defaults; it is settled here, before the
  // record reader asks for an object or a list.
  if (value.is_null()) {
    return RenderOptions{};
  }
  // Success does not mean the quality is usable: an unknown word is still held as an error inside
  // the quality field, and the caller has to look there.
  return record::message_of(record::read<RenderOptions>(value));
}

// Uses the reader behind the "sources" field of Edl, so a map sent by itself meets the same rules
// as one inside a list.
std::expected<std::map<std::string, std::string>, std::string> decode_sources(
    const nlohmann::json& value) {
  return record::message_of(edl_fields::read_sources(value));
}

}  // namespace zorvik::edl
