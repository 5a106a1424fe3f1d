// The edit decision list: the one document that describes a finished video (which stretches of
// which sources, in which order, what lies over them, how the picture is sized and what the
// sound holds), and its readers. Reading enforces only shapes, kinds and presence; whether the
// values can be rendered is decided by `validate_edl` (edl_checks.hpp).
//
// Every record is read from a JSON object (camelCase keys compared exactly, unknown keys skipped)
// or from an array of its field values in declaration order (trailing defaulted and optional
// fields may be left off). An optional field given as null is not given; a defaulted field given
// as null is refused. The first fault refuses the whole value with the reader's message, placed
// under the path that leads to it ("ranges[2]: missing field `end`"). Each record's `fields()` is
// its table in core's record table (core/record.hpp), which the page's typings are made from.
#pragma once

#include "core/app_error.hpp"
#include "edl/sfx_sound.hpp"
#include "media/framing.hpp"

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

namespace zorvik::edl {

// The framing records and their words belong to the media engine: stock footage, matting and
// the editor exports share them.
using media::FitMode;
using media::Focus;
using media::MotionKind;
using media::RangeZoom;
using media::word;
using media::ZoomKey;

// Choices. The declaration order is the order of the words in the list's spelling.
enum class OverlayKind { caption, broll, hook, logo, keyword };
enum class OverlaySpeed { slow, ramp, fast };
enum class BubbleCorner { top_left, top_right, bottom_left, bottom_right };
enum class BubbleShape { circle, rounded };
enum class OutputQuality { small, standard, high };
enum class OutputCodec { h264, hevc };
enum class TransitionKind {
  punch,
  whip,
  flash,
  dip,
  shake,
  blur,
  fade,
  slide,
  spin,
  zoom,
  glitch,
  leak,
  burn,
  zoomblur,
  fadeblack,
  fadewhite,
};
enum class TransitionStrength { subtle, strong };
enum class VoiceEffect { echo, hall, phone, megaphone, chipmunk, deep, robot, whisper, underwater };

// The word that spells each value in the list ("zoom-in", "crop-center", "fadewhite").
std::string_view word(OverlayKind value);
std::string_view word(OverlaySpeed value);
std::string_view word(BubbleCorner value);
std::string_view word(BubbleShape value);
std::string_view word(OutputQuality value);
std::string_view word(OutputCodec value);
std::string_view word(SfxSound value);
std::string_view word(TransitionKind value);
std::string_view word(TransitionStrength value);
std::string_view word(VoiceEffect value);

// A voice effect's words for core's record table, declared here for the commands that take one
// alone (the voice-effect preview), so that every reader of the type sees the same words.
core::record::Words record_words(VoiceEffect);

// A rectangle in pixels; fractions allowed.
struct PxRect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  bool operator==(const PxRect&) const = default;
  static const core::record::Table& fields();
};

struct RangeFrame {
  std::string image;  // drawn over the whole output frame
  PxRect screen;      // where the range's picture goes beneath it, in output pixels
  bool operator==(const RangeFrame&) const = default;
  static const core::record::Table& fields();
};

// One stretch of the cut; the body is the ranges joined in list order.
struct Range {
  std::string source;  // a key of `Edl::sources`
  double start = 0;    // source seconds
  double end = 0;      // source seconds; a still image shows for end − start
  bool mute = false;
  std::optional<double> gain;  // linear
  std::optional<MotionKind> motion;
  std::optional<Focus> focus;
  std::optional<double> motion_zoom;
  std::optional<RangeZoom> zoom;
  std::optional<PxRect> crop;  // source pixels
  std::optional<RangeFrame> frame;
  bool operator==(const Range&) const = default;
  static const core::record::Table& fields();
};

// The intro or the outro.
struct Bumper {
  std::string file;
  std::optional<double> duration;  // seconds; a still image needs one
  bool operator==(const Bumper&) const = default;
  static const core::record::Table& fields();
};

struct Transition {
  double at = 0;  // cut time, seconds
  TransitionKind kind = TransitionKind::punch;
  TransitionStrength strength = TransitionStrength::subtle;
  bool operator==(const Transition&) const = default;
  static const core::record::Table& fields();
};

struct Freeze {
  double at = 0;  // cut time, seconds
  double duration = 0;
  std::optional<std::string> image;  // the callout drawn by the page
  std::optional<Focus> focus;        // where the arrow points
  bool punch = true;
  bool flash = true;
  bool operator==(const Freeze&) const = default;
  static const core::record::Table& fields();
};

// The source span whose speaker is cut out and kept in front of a b-roll.
struct MatteRef {
  std::string source;
  double start = 0;
  double end = 0;
  bool operator==(const MatteRef&) const = default;
  static const core::record::Table& fields();
};

struct FaceBubble {
  BubbleCorner corner = BubbleCorner::top_right;
  BubbleShape shape = BubbleShape::circle;
  std::optional<double> size;  // fraction of the frame
  std::optional<Focus> focus;  // the face in the speaker's picture
  bool operator==(const FaceBubble&) const = default;
  static const core::record::Table& fields();
};

// One timed layer over the body.
struct Overlay {
  std::string file;
  double start_in_output = 0;  // cut time, seconds
  double duration = 0;
  OverlayKind kind = OverlayKind::caption;
  std::optional<std::int32_t> x;  // output pixels; may be negative
  std::optional<std::int32_t> y;
  std::optional<std::uint32_t> w;
  std::optional<std::uint32_t> h;  // none of x, y, w, h: the layer fills the frame
  std::optional<MatteRef> matte_of;
  std::optional<double> zoom;
  std::optional<double> file_start;  // seconds into the layer's own file
  std::optional<FaceBubble> bubble;
  std::optional<OverlaySpeed> speed;
  bool operator==(const Overlay&) const = default;
  static const core::record::Table& fields();
};

struct AudioSpec {
  double fade_ms = 30;  // fade at each join between ranges
  bool loudnorm = true;
  bool operator==(const AudioSpec&) const = default;
  static const core::record::Table& fields();
};

struct TimeSpan {
  double start = 0;
  double end = 0;
  bool operator==(const TimeSpan&) const = default;
  static const core::record::Table& fields();
};

struct Music {
  std::string file;
  double gain = 0;
  std::optional<double> duck_gain;  // none: the music does not duck
  std::vector<TimeSpan> speech;     // cut time
  double fade_in_ms = 1000;
  double fade_out_ms = 1500;
  bool under_bumpers = false;
  bool operator==(const Music&) const = default;
  static const core::record::Table& fields();
};

// One sound played at one or more cut times.
struct Sfx {
  SfxSound sound = SfxSound::whoosh;
  std::optional<std::string> file;  // required by the checks when `sound` is `file`
  std::vector<double> at;
  double gain = 0;
  std::optional<std::vector<double>> gains;  // one per time of `at`, replacing `gain`
  std::optional<double> max_sec;
  bool operator==(const Sfx&) const = default;
  static const core::record::Table& fields();
};

struct Dub {
  std::string file;
  double original_gain = 0;  // the body's own sound under the dub
  bool operator==(const Dub&) const = default;
  static const core::record::Table& fields();
};

struct VoiceClip {
  std::string file;
  double at = 0;  // cut time
  double gain = 1;
  bool operator==(const VoiceClip&) const = default;
  static const core::record::Table& fields();
};

struct VoiceFx {
  double start = 0;  // cut time
  double end = 0;
  VoiceEffect effect = VoiceEffect::echo;
  bool operator==(const VoiceFx&) const = default;
  static const core::record::Table& fields();
};

struct ColorAdjust {
  double brightness = 0;  // −100..100
  double contrast = 0;
  double saturation = 0;
  double temperature = 0;
  double sharpness = 0;  // 0..100
  bool film = false;
  std::optional<std::string> look;      // a built-in look's name
  std::optional<std::string> lut_file;  // a user's `.cube` file
  std::optional<double> strength;       // percent
  bool vignette = false;
  bool grain = false;
  bool operator==(const ColorAdjust&) const = default;
  static const core::record::Table& fields();
};

struct OutputSpec {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  double fps = 0;
  FitMode fit = FitMode::crop_center;
  std::optional<std::string> grade;
  std::optional<ColorAdjust> color;
  std::optional<OutputQuality> quality;
  std::optional<OutputCodec> codec;  // none: H.264
  bool operator==(const OutputSpec&) const = default;
  static const core::record::Table& fields();
};

// The render tier, "draft", "preview" or "final" (letter case counts).
enum class RenderQuality { draft, preview, final };
std::string_view word(RenderQuality value);

// The tier the options name, as read: one of the three, or for a text that is none of them the
// render's refusal, `invalid_request` "quality ต้องเป็น draft, preview หรือ final", which the
// render answers after the list's checks, as it always has.
using QualityChoice = core::Result<RenderQuality>;

// The `options` argument of the render.
struct RenderOptions {
  std::optional<QualityChoice> quality;  // none: final
  bool keep_temp = false;
  bool operator==(const RenderOptions&) const = default;
  static const core::record::Table& fields();
};

struct Edl {
  std::uint32_t version = 0;
  std::map<std::string, std::string> sources;  // source id to a media file's path
  std::vector<Range> ranges;
  std::vector<Overlay> overlays;
  OutputSpec output;
  AudioSpec audio;
  std::optional<Bumper> intro;
  std::optional<Bumper> outro;
  std::optional<Music> music;
  std::vector<Sfx> sfx;
  std::optional<Dub> dub;
  std::vector<VoiceClip> voice;
  std::vector<Transition> transitions;
  std::vector<Freeze> freezes;
  std::vector<VoiceFx> voice_fx;
  std::vector<std::string> stabilize;  // source ids
  bool operator==(const Edl&) const = default;
  static const core::record::Table& fields();
};

// The list, or the reader's message for its first fault.
std::expected<Edl, std::string> decode_edl(const nlohmann::json& value);

// The render options; null gives all defaults. A quality text that names no tier is read as its
// refusal (`QualityChoice`); a quality of another kind is the reader's fault.
std::expected<RenderOptions, std::string> decode_render_options(const nlohmann::json& value);

// The pieces other readers of the list (the editor export, the timeline commands) read alone,
// under the same rules.
std::expected<std::map<std::string, std::string>, std::string> decode_sources(
    const nlohmann::json& value);
std::expected<RangeZoom, std::string> decode_range_zoom(const nlohmann::json& value);
std::expected<MotionKind, std::string> decode_motion_kind(const nlohmann::json& value);
std::expected<Music, std::string> decode_music(const nlohmann::json& value);
std::expected<VoiceEffect, std::string> decode_voice_effect(const nlohmann::json& value);

}  // namespace zorvik::edl
