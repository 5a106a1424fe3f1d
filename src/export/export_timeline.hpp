// The finished edit in the form the desktop-editor exports take it: output size and rate, the
// main clips cut from the project's sources, b-roll, extra sound, captions and their style, the
// bumpers, hook, logo, sound-effect hits, music bed, fonts and marks. The page builds it and sends
// it as the `timeline` argument of the export commands; it is only ever read, never written back.
//
// Every record is read from a JSON object (keys compared exactly, unknown keys skipped at any
// depth, the first missing required key refused in declaration order) or from an array of its
// member values in declaration order, by the edit list's readers (core's record table and the
// choice reader of edl/edl_fields.hpp). Reading checks form only; `validate_export_timeline`
// (export_checks.hpp) judges the values.
#pragma once

#include "edl/edl.hpp"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::core::record {
struct Table;
struct Words;
}  // namespace zorvik::core::record

namespace zorvik::exports {

using edl::Music;
using edl::SfxSound;
using media::FitMode;
using media::Focus;
using media::MotionKind;
using media::RangeZoom;

// Choices; declaration order is the order of their words.
enum class AudioRole { voice, music, sfx };
enum class CaptionOutline { none, stroke, shadow, box };
enum class CaptionPosition { top, middle, bottom };

std::string_view word(AudioRole value);
std::string_view word(CaptionOutline value);
std::string_view word(CaptionPosition value);
core::record::Words record_words(AudioRole);
core::record::Words record_words(CaptionOutline);
core::record::Words record_words(CaptionPosition);

// An intro or outro clip (the render list's bumper keys its file `file`; this one `path`).
struct Bumper {
  std::string path;
  std::optional<double> duration;  // seconds; left out when unknown
  bool operator==(const Bumper&) const = default;
  static const core::record::Table& fields();
};

struct MainMotion {
  std::optional<MotionKind> kind;
  std::optional<double> zoom;
  std::optional<Focus> focus;
  bool operator==(const MainMotion&) const = default;
  static const core::record::Table& fields();
};

// One stretch of a source; the main clips play back to back from output time 0.
struct MainClip {
  std::string source;  // a key of `ExportTimeline::sources`
  double start = 0;    // source seconds
  double end = 0;
  bool muted = false;
  std::optional<RangeZoom> zoom;
  std::optional<MainMotion> motion;
  bool operator==(const MainClip&) const = default;
  static const core::record::Table& fields();
};

// The speaker, background removed, kept in front of a b-roll.
struct Cutaway {
  std::string source;
  double start = 0;
  double end = 0;
  bool operator==(const Cutaway&) const = default;
  static const core::record::Table& fields();
};

struct BrollClip {
  std::string path;
  double at = 0;  // output seconds
  double duration = 0;
  double source_start = 0;  // seconds into the file
  std::optional<Cutaway> cutaway;
  std::optional<double> zoom;
  bool operator==(const BrollClip&) const = default;
  static const core::record::Table& fields();
};

struct AudioClip {
  std::string path;
  double at = 0;  // output seconds
  double duration = 0;
  double source_start = 0;
  AudioRole role = AudioRole::voice;
  double volume = 1;  // linear gain
  bool operator==(const AudioClip&) const = default;
  static const core::record::Table& fields();
};

// A picture shown for a while (keyword pop-ups).
struct StillClip {
  std::string path;
  double at = 0;
  double duration = 0;
  bool operator==(const StillClip&) const = default;
  static const core::record::Table& fields();
};

struct Caption {
  double start = 0;  // output seconds
  double end = 0;
  std::string text;                  // a line feed separates lines
  std::vector<std::string> pops;     // words to emphasise
  std::optional<std::string> image;  // the cue drawn beforehand by the page
  bool operator==(const Caption&) const = default;
  static const core::record::Table& fields();
};

struct CaptionStyle {
  std::string color = "#FFFFFF";
  std::string outline_color = "#000000";
  CaptionOutline outline = CaptionOutline::stroke;
  std::string box_color = "#000000";
  double size_px = 72;
  CaptionPosition position = CaptionPosition::bottom;
  std::optional<std::string> font;
  std::optional<std::uint32_t> weight;
  std::optional<std::string> accent;
  std::optional<std::string> font_id;  // the `id` of an entry of `fonts`
  std::optional<double> stroke_pct;
  bool operator==(const CaptionStyle&) const = default;
  static const core::record::Table& fields();
};

struct HookText {
  std::string text;
  double start = 0;
  double duration = 0;
  std::optional<std::string> image;
  std::optional<std::string> accent_word;
  std::optional<std::string> accent;
  std::optional<double> size_px;
  std::optional<std::string> font;
  std::optional<std::uint32_t> weight;
  std::optional<std::string> font_id;
  bool operator==(const HookText&) const = default;
  static const core::record::Table& fields();
};

// A font the texts use: its files as Base64 (one per character range), or a file on disk.
struct ExportFont {
  std::string id;
  std::string family;
  std::uint32_t weight = 400;
  std::vector<std::string> data;
  std::optional<std::string> path;
  bool operator==(const ExportFont&) const = default;
  static const core::record::Table& fields();
};

struct LogoImage {
  std::string path;  // already at its final size
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool full_frame = false;
  bool operator==(const LogoImage&) const = default;
  static const core::record::Table& fields();
};

// One sound played at one or more output times (the render list's `Sfx` keys).
struct SfxHits {
  SfxSound sound = SfxSound::whoosh;
  std::optional<std::string> file;  // when `sound` is `file`
  std::vector<double> at;
  double gain = 1;
  std::optional<std::vector<double>> gains;  // one per time of `at`
  std::optional<double> max_sec;
  bool operator==(const SfxHits&) const = default;
  static const core::record::Table& fields();
};

struct TransitionMark {
  double at = 0;
  std::string kind;  // any id; not checked against a list
  std::string label;
  bool operator==(const TransitionMark&) const = default;
  static const core::record::Table& fields();
};

struct FreezeMark {
  double at = 0;
  double duration = 0;
  std::string text;
  bool operator==(const FreezeMark&) const = default;
  static const core::record::Table& fields();
};

// A font written to disk for the export, with the names read back from the file.
struct InstalledFont {
  std::string path;
  std::string family;
  std::string style;
  bool operator==(const InstalledFont&) const = default;
};

struct ExportTimeline {
  std::string name;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double fps = 0;
  bool fixed_fps = false;
  FitMode fit = FitMode::crop_center;
  std::map<std::string, std::string> sources;  // source id to file path
  std::vector<MainClip> video;
  std::vector<BrollClip> broll;
  std::vector<AudioClip> audio;
  std::vector<Caption> captions;
  std::optional<CaptionStyle> caption_style;
  std::optional<Bumper> intro;
  std::optional<Bumper> outro;
  std::optional<HookText> hook;
  std::optional<LogoImage> logo;
  std::vector<SfxHits> sfx;
  std::optional<double> main_volume;
  std::optional<std::string> caption_lang;
  std::optional<std::string> cover;
  std::vector<ExportFont> fonts;
  std::optional<Music> music;
  std::vector<TransitionMark> transitions;
  std::vector<FreezeMark> freezes;
  std::vector<StillClip> keywords;
  // Never read from JSON: filled by the font step, keyed by `ExportFont::id`.
  std::map<std::string, InstalledFont> installed_fonts;
  bool operator==(const ExportTimeline&) const = default;
  static const core::record::Table& fields();
};

// The timeline, or the reader's message for its first fault ("video[0]: missing field `end`").
std::expected<ExportTimeline, std::string> deserialize_export_timeline(const nlohmann::json& value);

}  // namespace zorvik::exports
