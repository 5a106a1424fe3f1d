// The readers of the export timeline's records, built on the edit list's: core's record table for
// the object and positional forms, and the list's choice reader for the words.
#include "export/export_timeline.hpp"

#include "edl/edl_fields.hpp"

namespace zorvik::exports {

namespace record = core::record;

namespace {

namespace fields = edl::edl_fields;

// Each word's place in the array is the number of its enumerator: "music" is at 1, as
// AudioRole::music is. The same array serves reading, `word` and `record_words`, so a new
// enumerator needs its word at the same place here.
constexpr std::array<std::string_view, 3> kAudioRoleWords = {"voice", "music", "sfx"};
// Same pairing by position as above: "shadow" at 2 is CaptionOutline::shadow. Swapping two words
// would still compile and would silently swap their meanings.
constexpr std::array<std::string_view, 4> kCaptionOutlineWords = {"none", "stroke", "shadow",
                                                                  "box"};
constexpr std::array<std::string_view, 3> kCaptionPositionWords = {"top", "middle", "bottom"};

// Every text may end up in a file name, a command line or a project file: none may hold a NUL.
constexpr auto read_text = fields::read_text;
// The list reader with `read_text` as the reader of its items, so the rule against NUL holds for
// every string in a list too. It is constexpr because the field tables take it as a template
// argument.
constexpr auto read_texts = &record::list_of<std::string, fields::read_text>;

// These three small readers exist to bind an enum to its words, which gives the tables a plain
// function to name. The quoted type name is passed along as text, so renaming the enum does not
// change it.
record::Read<AudioRole> read_audio_role(const fields::json& v) {
  return fields::read_choice<AudioRole>(v, "AudioRole", kAudioRoleWords);
}

record::Read<CaptionOutline> read_outline(const fields::json& v) {
  return fields::read_choice<CaptionOutline>(v, "CaptionOutline", kCaptionOutlineWords);
}

record::Read<CaptionPosition> read_position(const fields::json& v) {
  return fields::read_choice<CaptionPosition>(v, "CaptionPosition", kCaptionPositionWords);
}

}  // namespace

// The way back from enumerator to word: AudioRole::sfx is 2 and gives "sfx". `at` throws
// std::out_of_range for a value cast from outside the enum instead of reading past the array. The
// view points at a string literal, so it stays valid for the whole run.
std::string_view word(AudioRole value) {
  return kAudioRoleWords.at(static_cast<std::size_t>(value));
}
std::string_view word(CaptionOutline value) {
  return kCaptionOutlineWords.at(static_cast<std::size_t>(value));
}
std::string_view word(CaptionPosition value) {
  return kCaptionPositionWords.at(static_cast<std::size_t>(value));
}

// The enumerators count from 0, in the order of their words.
record::Words record_words(AudioRole) {
  // The argument is unnamed because just its type matters: it picks the overload for the enum. The
  // 0 is the number of the first enumerator, so giving the enumerators other values would break
  // the pairing with the words.
  return {kAudioRoleWords, 0};
}
record::Words record_words(CaptionOutline) {
  return {kCaptionOutlineWords, 0};
}
record::Words record_words(CaptionPosition) {
  return {kCaptionPositionWords, 0};
}

// Every `fields()` below follows this pattern: a list of fields, each tying a JSON key to a member
// and if needed to a reader, and a table naming the record. The order of the list gives the
// positional form its meaning: ["a.mp4", 2.5] is the path, then the duration. It has to match the
// member order in the struct.
const record::Table& Bumper::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Bumper::path, read_text>("path"),
      record::optional<&Bumper::duration>("duration"),
  };
  // Static, because the function hands out a reference to the table and the table is built on
  // `kFields`; as constexpr data both exist before any code runs, whichever file asks first.
  static constexpr record::Table kTable{"Bumper", kFields, record::Form::object_or_list};
  return kTable;
}

// No key is required, so {} reads as a motion with three empty members. An absent zoom stays
// nullopt and can be told apart from a zoom that was sent.
const record::Table& MainMotion::fields() {
  static constexpr record::Field kFields[] = {
      record::optional<&MainMotion::kind, fields::read_motion>("kind"),
      record::optional<&MainMotion::zoom>("zoom"),
      record::optional<&MainMotion::focus>("focus"),
  };
  static constexpr record::Table kTable{"MainMotion", kFields, record::Form::object_or_list};
  return kTable;
}

// `muted` falls back to the member's own initializer, false, while `zoom` and `motion` stay
// nullopt when absent. Each key is read by itself: nothing here compares `start` with `end`, so 5
// and 2 still read.
const record::Table& MainClip::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&MainClip::source, read_text>("source"),
      record::required<&MainClip::start>("start"),
      record::required<&MainClip::end>("end"),
      record::defaulted<&MainClip::muted>("muted"),
      record::optional<&MainClip::zoom>("zoom"),
      record::optional<&MainClip::motion>("motion"),
  };
  static constexpr record::Table kTable{"MainClip", kFields, record::Form::object_or_list};
  return kTable;
}

// All three keys are required, so a cutaway is either complete or refused; leaving it out
// altogether is decided in BrollClip.
const record::Table& Cutaway::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Cutaway::source, read_text>("source"),
      record::required<&Cutaway::start>("start"),
      record::required<&Cutaway::end>("end"),
  };
  static constexpr record::Table kTable{"Cutaway", kFields, record::Form::object_or_list};
  return kTable;
}

// The keys are camelCase while the members are not, so `sourceStart` has to be spelled out;
// without it the clip plays from 0, the start of its file. `cutaway` is read through Cutaway's own
// table.
const record::Table& BrollClip::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&BrollClip::path, read_text>("path"),
      record::required<&BrollClip::at>("at"),
      record::required<&BrollClip::duration>("duration"),
      record::defaulted<&BrollClip::source_start>("sourceStart"),
      record::optional<&BrollClip::cutaway>("cutaway"),
      record::optional<&BrollClip::zoom>("zoom"),
  };
  static constexpr record::Table kTable{"BrollClip", kFields, record::Form::object_or_list};
  return kTable;
}

// `role` is required although the struct initializes it to voice, so that initializer is no
// fallback for the JSON. `volume` does fall back, to 1, which is unchanged loudness.
const record::Table& AudioClip::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&AudioClip::path, read_text>("path"),
      record::required<&AudioClip::at>("at"),
      record::required<&AudioClip::duration>("duration"),
      record::defaulted<&AudioClip::source_start>("sourceStart"),
      record::required<&AudioClip::role, read_audio_role>("role"),
      record::defaulted<&AudioClip::volume>("volume"),
  };
  static constexpr record::Table kTable{"AudioClip", kFields, record::Form::object_or_list};
  return kTable;
}

const record::Table& StillClip::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&StillClip::path, read_text>("path"),
      record::required<&StillClip::at>("at"),
      record::required<&StillClip::duration>("duration"),
  };
  static constexpr record::Table kTable{"StillClip", kFields, record::Form::object_or_list};
  return kTable;
}

// In the positional form the times come before the text: [0, 1.2, "hi"]. Without `pops` the list
// is empty and no word is emphasised.
const record::Table& Caption::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&Caption::start>("start"),
      record::required<&Caption::end>("end"),
      record::required<&Caption::text, read_text>("text"),
      record::defaulted<&Caption::pops, read_texts>("pops"),
      record::optional<&Caption::image, read_text>("image"),
  };
  static constexpr record::Table kTable{"Caption", kFields, record::Form::object_or_list};
  return kTable;
}

// Every key may be left out: {} gives white 72 px text with a black stroke at the bottom. The
// optional members stay nullopt so that a writer can choose its own fallback; the title writer,
// for one, takes weight 600 and uses the text colour where no accent is set. Colours are read as
// plain text here, not parsed.
const record::Table& CaptionStyle::fields() {
  static constexpr record::Field kFields[] = {
      record::defaulted<&CaptionStyle::color, read_text>("color"),
      record::defaulted<&CaptionStyle::outline_color, read_text>("outlineColor"),
      record::defaulted<&CaptionStyle::outline, read_outline>("outline"),
      record::defaulted<&CaptionStyle::box_color, read_text>("boxColor"),
      record::defaulted<&CaptionStyle::size_px>("sizePx"),
      record::defaulted<&CaptionStyle::position, read_position>("position"),
      record::optional<&CaptionStyle::font, read_text>("font"),
      record::optional<&CaptionStyle::weight>("weight"),
      record::optional<&CaptionStyle::accent, read_text>("accent"),
      record::optional<&CaptionStyle::font_id, read_text>("fontId"),
      record::optional<&CaptionStyle::stroke_pct>("strokePct"),
  };
  static constexpr record::Table kTable{"CaptionStyle", kFields, record::Form::object_or_list};
  return kTable;
}

// Without `start` the hook begins at 0, the opening of the output, but its duration has to be
// given.
const record::Table& HookText::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&HookText::text, read_text>("text"),
      record::defaulted<&HookText::start>("start"),
      record::required<&HookText::duration>("duration"),
      record::optional<&HookText::image, read_text>("image"),
      record::optional<&HookText::accent_word, read_text>("accentWord"),
      record::optional<&HookText::accent, read_text>("accent"),
      record::optional<&HookText::size_px>("sizePx"),
      record::optional<&HookText::font, read_text>("font"),
      record::optional<&HookText::weight>("weight"),
      record::optional<&HookText::font_id, read_text>("fontId"),
  };
  static constexpr record::Table kTable{"HookText", kFields, record::Form::object_or_list};
  return kTable;
}

// Neither `data` nor `path` is required, so the table leaves it open which of them carries the
// font. The weight falls back to 400.
const record::Table& ExportFont::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&ExportFont::id, read_text>("id"),
      record::required<&ExportFont::family, read_text>("family"),
      record::defaulted<&ExportFont::weight>("weight"),
      record::defaulted<&ExportFont::data, read_texts>("data"),
      record::optional<&ExportFont::path, read_text>("path"),
  };
  static constexpr record::Table kTable{"ExportFont", kFields, record::Form::object_or_list};
  return kTable;
}

const record::Table& LogoImage::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&LogoImage::path, read_text>("path"),
      record::defaulted<&LogoImage::x>("x"),
      record::defaulted<&LogoImage::y>("y"),
      record::defaulted<&LogoImage::full_frame>("fullFrame"),
  };
  static constexpr record::Table kTable{"LogoImage", kFields, record::Form::object_or_list};
  return kTable;
}

// The table does not tie keys together: whether `gains` has one entry per time in `at`, and
// whether `file` goes with the chosen sound, is not settled here.
const record::Table& SfxHits::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&SfxHits::sound, fields::read_sfx_sound>("sound"),
      record::optional<&SfxHits::file, read_text>("file"),
      record::required<&SfxHits::at>("at"),
      record::defaulted<&SfxHits::gain>("gain"),
      record::optional<&SfxHits::gains>("gains"),
      record::optional<&SfxHits::max_sec>("maxSec"),
  };
  static constexpr record::Table kTable{"SfxHits", kFields, record::Form::object_or_list};
  return kTable;
}

// `kind` is read as text and not through a word list, so a new transition id needs no change in
// this table.
const record::Table& TransitionMark::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&TransitionMark::at>("at"),
      record::required<&TransitionMark::kind, read_text>("kind"),
      record::defaulted<&TransitionMark::label, read_text>("label"),
  };
  static constexpr record::Table kTable{"TransitionMark", kFields, record::Form::object_or_list};
  return kTable;
}

const record::Table& FreezeMark::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&FreezeMark::at>("at"),
      record::required<&FreezeMark::duration>("duration"),
      record::defaulted<&FreezeMark::text, read_text>("text"),
  };
  static constexpr record::Table kTable{"FreezeMark", kFields, record::Form::object_or_list};
  return kTable;
}

// Nested records are read through their own tables, so this one list drives the whole document.
// `installed_fonts` is left out on purpose: it is filled later, and a key of that name in the JSON
// is skipped as unknown. Absent lists such as `broll` read as empty, but `video` has to be
// present. A key added in the middle would shift all later values of the positional form.
const record::Table& ExportTimeline::fields() {
  static constexpr record::Field kFields[] = {
      record::required<&ExportTimeline::name, read_text>("name"),
      record::required<&ExportTimeline::width>("width"),
      record::required<&ExportTimeline::height>("height"),
      record::required<&ExportTimeline::fps>("fps"),
      record::defaulted<&ExportTimeline::fixed_fps>("fixedFps"),
      record::defaulted<&ExportTimeline::fit, fields::read_fit>("fit"),
      record::required<&ExportTimeline::sources, fields::read_sources>("sources"),
      record::required<&ExportTimeline::video>("video"),
      record::defaulted<&ExportTimeline::broll>("broll"),
      record::defaulted<&ExportTimeline::audio>("audio"),
      record::defaulted<&ExportTimeline::captions>("captions"),
      record::optional<&ExportTimeline::caption_style>("captionStyle"),
      record::optional<&ExportTimeline::intro>("intro"),
      record::optional<&ExportTimeline::outro>("outro"),
      record::optional<&ExportTimeline::hook>("hook"),
      record::optional<&ExportTimeline::logo>("logo"),
      record::defaulted<&ExportTimeline::sfx>("sfx"),
      record::optional<&ExportTimeline::main_volume>("mainVolume"),
      record::optional<&ExportTimeline::caption_lang, read_text>("captionLang"),
      record::optional<&ExportTimeline::cover, read_text>("cover"),
      record::defaulted<&ExportTimeline::fonts>("fonts"),
      record::optional<&ExportTimeline::music>("music"),
      record::defaulted<&ExportTimeline::transitions>("transitions"),
      record::defaulted<&ExportTimeline::freezes>("freezes"),
      record::defaulted<&ExportTimeline::keywords>("keywords"),
  };
  static constexpr record::Table kTable{"ExportTimeline", kFields, record::Form::object_or_list};
  return kTable;
}

// `read` walks the tables from ExportTimeline down, and `message_of` reduces its result to the
// timeline or a plain message. A caller gets one or the other, never a half-filled timeline.
std::expected<ExportTimeline, std::string> deserialize_export_timeline(
    const nlohmann::json& value) {
  return record::message_of(record::read<ExportTimeline>(value));
}

}  // namespace zorvik::exports
