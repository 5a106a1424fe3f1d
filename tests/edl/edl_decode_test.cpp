/*
 * Feeds JSON to decode_edl and decode_render_options and checks either the structs that come out
 * or the text of the refusal. Decoding looks at the shape of the data: missing fields, wrong
 * types, unknown words and numbers that do not fit. It does not judge whether the list makes
 * sense, so a range naming a source that is not listed still reads. The list tests start from a
 * fresh minimal list and change parts of it, many of them through a table of JSON patches.
 */
#include "edl/edl.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

namespace zorvik::edl {
namespace {

using nlohmann::json;

// The smallest list the reader takes: version, sources, ranges and output.
json minimal_edl() {
  return json::parse(R"({
    "version": 1,
    "sources": {"s1": "/clips/a.mp4"},
    "ranges": [{"source": "s1", "start": 0, "end": 2}],
    "output": {"width": 1080, "height": 1920, "fps": 30}
  })");
}

// Returns the whole refusal text for an exact comparison. It uses EXPECT because ASSERT cannot be
// used in a function that returns a value. If the list decodes after all, the JSON is printed and
// an empty text returned, which fails the caller's comparison too.
std::string refusal(const json& edl) {
  auto decoded = decode_edl(edl);
  EXPECT_FALSE(decoded.has_value()) << edl.dump();
  return decoded ? std::string() : decoded.error();
}

TEST(EdlDecode, MinimalListTakesEveryDefault) {
  auto edl = decode_edl(minimal_edl());
  ASSERT_TRUE(edl.has_value()) << edl.error();
  EXPECT_EQ(edl->version, 1u);
  EXPECT_EQ(edl->sources.at("s1"), "/clips/a.mp4");
  ASSERT_EQ(edl->ranges.size(), 1u);
  EXPECT_TRUE(edl->overlays.empty());
  EXPECT_TRUE(edl->sfx.empty());
  EXPECT_TRUE(edl->voice.empty());
  EXPECT_TRUE(edl->transitions.empty());
  EXPECT_TRUE(edl->freezes.empty());
  EXPECT_TRUE(edl->voice_fx.empty());
  EXPECT_TRUE(edl->stabilize.empty());
  // The negated chain passes only if every one of these is unset.
  EXPECT_FALSE(edl->intro || edl->outro || edl->music || edl->dub);
  // Leaving audio out gives these defaults, but it is not optional in the way music is: an
  // explicit null is refused by the AudioNull case.
  EXPECT_EQ(edl->audio, (AudioSpec{30, true}));
  EXPECT_EQ(edl->output.fit, FitMode::crop_center);
  EXPECT_FALSE(edl->output.grade || edl->output.color || edl->output.quality || edl->output.codec);
  const auto& range = edl->ranges[0];
  // Mute is a plain false and not an unset value, which is why null is refused for it but accepted
  // for gain.
  EXPECT_FALSE(range.mute);
  EXPECT_FALSE(range.gain || range.motion || range.focus || range.motion_zoom || range.zoom ||
               range.crop || range.frame);
}

// Each case patches the minimal list at one JSON pointer and names the text the refusal ends
// with; an empty text means the list reads.
struct Patch {
  const char* name;
  // May name a key the minimal list does not have, which is then added. An existing value, such as
  // /ranges/0, is replaced as a whole.
  const char* pointer;
  // Parsed before it is stored, so a string needs its own quotes inside the literal, as in
  // R"("h265")".
  const char* value;  // JSON
  // Only the end is compared, so a case may leave out the path in front, as the one for a focus of
  // three numbers does.
  const char* refusal_end;
};

void PrintTo(const Patch& patch, std::ostream* out) {
  *out << patch.name;
}

class EdlPatch : public ::testing::TestWithParam<Patch> {};

TEST_P(EdlPatch, ReadsOrRefuses) {
  const auto& patch = GetParam();
  auto edl = minimal_edl();
  edl[json::json_pointer(patch.pointer)] = json::parse(patch.value);
  auto decoded = decode_edl(edl);
  if (std::string(patch.refusal_end).empty()) {
    // The streamed error() is evaluated only when the check fails, so it is not read from a list
    // that decoded.
    EXPECT_TRUE(decoded.has_value()) << decoded.error();
  } else {
    // Has to be an ASSERT: going on with a decoded list would read an error that is not there.
    ASSERT_FALSE(decoded.has_value());
    EXPECT_TRUE(decoded.error().ends_with(patch.refusal_end)) << decoded.error();
  }
}

// Null is accepted where a field is optional, such as music, intro, gain or quality, and refused
// where it merely has a default, such as audio, overlays, mute or fadeInMs. Signed fields take
// −20, while unsigned ones refuse −5 and also 5000000000, which is beyond 32 bits. Words must
// match in letter case, and unknown keys such as beat are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, EdlPatch,
    ::testing::Values(
        Patch{"AudioNull", "/audio", "null",
              "audio: invalid type: null, expected struct AudioSpec"},
        Patch{"AudioEmpty", "/audio", "{}", ""},
        Patch{"OverlayXFraction", "/overlays",
              R"([{"file":"a.png","startInOutput":0,"duration":1,"kind":"logo","x":10.5}])",
              "overlays[0].x: invalid type: floating point `10.5`, expected i32"},
        Patch{"OverlayXNegative", "/overlays",
              R"([{"file":"a.png","startInOutput":0,"duration":1,"kind":"logo","x":-20}])", ""},
        Patch{"OverlayWNegative", "/overlays",
              R"([{"file":"a.png","startInOutput":0,"duration":1,"kind":"logo","w":-5}])",
              "overlays[0].w: invalid value: integer `-5`, expected u32"},
        Patch{"OverlayWTooLarge", "/overlays",
              R"([{"file":"a.png","startInOutput":0,"duration":1,"kind":"logo","w":5000000000}])",
              "overlays[0].w: invalid value: integer `5000000000`, expected u32"},
        Patch{"OverlayWithoutKind", "/overlays",
              R"([{"file":"a.png","startInOutput":0,"duration":1}])",
              "overlays[0]: missing field `kind`"},
        Patch{"OverlayZoomText", "/overlays",
              R"([{"file":"a.mp4","startInOutput":0,"duration":1,"kind":"broll","zoom":"1.1"}])",
              "overlays[0].zoom: invalid type: string \"1.1\", expected f64"},
        Patch{"MatteWithoutEnd", "/overlays",
              R"([{"file":"a.mp4","startInOutput":0,"duration":1,"kind":"broll",
                   "matteOf":{"source":"s1","start":1}}])",
              "overlays[0].matteOf: missing field `end`"},
        Patch{"SpeedCapital", "/overlays",
              R"([{"file":"a.mp4","startInOutput":0,"duration":1,"kind":"broll","speed":"Fast"}])",
              "unknown variant `Fast`, expected one of `slow`, `ramp`, `fast`"},
        Patch{"BubbleShapeUnknown", "/overlays",
              R"([{"file":"a.mp4","startInOutput":0,"duration":1,"kind":"broll",
                   "bubble":{"shape":"square"}}])",
              "overlays[0].bubble.shape: unknown variant `square`, expected `circle` or `rounded`"},
        Patch{"KindBrollCapital", "/overlays",
              R"([{"file":"a.mp4","startInOutput":0,"duration":1,"kind":"Broll"}])",
              "unknown variant `Broll`, expected one of `caption`, `broll`, `hook`, `logo`, "
              "`keyword`"},
        Patch{"RangeWithoutEnd", "/ranges/0", R"({"source":"s1","start":0})",
              "ranges[0]: missing field `end`"},
        Patch{"RangeMuteNull", "/ranges/0/mute", "null",
              "ranges[0].mute: invalid type: null, expected a boolean"},
        Patch{"RangeGainNull", "/ranges/0/gain", "null", ""},
        Patch{"RangeUnknownKey", "/ranges/0/beat", "true", ""},
        Patch{"TransitionCapital", "/transitions", R"([{"at":1,"kind":"Fade"}])",
              "transitions[0].kind: unknown variant `Fade`, expected one of `punch`, `whip`, "
              "`flash`, `dip`, `shake`, `blur`, `fade`, `slide`, `spin`, `zoom`, `glitch`, "
              "`leak`, `burn`, `zoomblur`, `fadeblack`, `fadewhite`"},
        Patch{"TransitionKindAsUnitObject", "/transitions", R"([{"at":1,"kind":{"fade":null}}])",
              ""},
        Patch{"FocusTooShort", "/ranges/0/focus", "[0.5]",
              "ranges[0].focus: invalid length 1, expected struct Focus with 2 elements"},
        Patch{"FocusTooLong", "/ranges/0/focus", "[0.5, 0.5, 0.5]",
              "invalid length 3, expected struct Focus with 2 elements"},
        Patch{"CropFraction", "/ranges/0/crop", R"({"x":0,"y":0,"w":1080.5,"h":100})", ""},
        Patch{"SourceNumber", "/sources/s1", "5",
              "sources.s1: invalid type: integer `5`, expected a string"},
        Patch{"SourcePathNul", "/sources/s1", R"("a\u0000b")", "NUL character (U+0000)"},
        Patch{"FreezeOnlyAt", "/freezes", "[[3]]",
              "freezes[0]: invalid length 1, expected struct Freeze with 6 elements"},
        Patch{"MusicWithoutGain", "/music", R"({"file":"m.mp3"})", "music: missing field `gain`"},
        Patch{"MusicFadeNull", "/music", R"({"file":"m.mp3","gain":1,"fadeInMs":null})",
              "music.fadeInMs: invalid type: null, expected f64"},
        Patch{"MusicNull", "/music", "null", ""},
        Patch{"SfxWithoutSound", "/sfx", R"([{"file":"a.wav","at":[1],"gain":1}])",
              "sfx[0]: missing field `sound`"},
        Patch{"VoiceFxCapital", "/voiceFx", R"([{"start":0,"end":1,"effect":"Echo"}])",
              "unknown variant `Echo`, expected one of `echo`, `hall`, `phone`, `megaphone`, "
              "`chipmunk`, `deep`, `robot`, `whisper`, `underwater`"},
        Patch{"OutputWithoutFps", "/output", R"({"width":1080,"height":1920})",
              "output: missing field `fps`"},
        Patch{"OutputWidthFraction", "/output/width", "1080.5",
              "output.width: invalid type: floating point `1080.5`, expected u32"},
        Patch{"OutputHeightNegative", "/output/height", "-1920",
              "output.height: invalid value: integer `-1920`, expected u32"},
        Patch{"OutputCodecH265", "/output/codec", R"("h265")",
              "output.codec: unknown variant `h265`, expected `h264` or `hevc`"},
        Patch{"OutputQualityCapital", "/output/quality", R"("Standard")",
              "unknown variant `Standard`, expected one of `small`, `standard`, `high`"},
        Patch{"OutputQualityNull", "/output/quality", "null", ""},
        Patch{"ColorNull", "/output/color", "null", ""},
        Patch{"OverlaysNull", "/overlays", "null",
              "overlays: invalid type: null, expected a sequence"},
        Patch{"IntroNull", "/intro", "null", ""},
        Patch{"VersionNull", "/version", "null", "version: invalid type: null, expected u32"}),
    [](const ::testing::TestParamInfo<Patch>& case_info) {
      return std::string(case_info.param.name);
    });

TEST(EdlDecode, PositionalRangeTakesDefaults) {
  auto edl = minimal_edl();
  // An array gives the fields in the order of the struct, here source, start and end. The fields
  // after them take their defaults, just as when keys are left out of an object.
  edl["ranges"] = json::parse(R"([["a", 1, 2.5]])");
  auto decoded = decode_edl(edl);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  Range expected;
  expected.source = "a";
  expected.start = 1;
  expected.end = 2.5;
  EXPECT_EQ(decoded->ranges[0], expected);
}

TEST(EdlDecode, WholeListInPositionalFormReads) {
  const auto object = minimal_edl();
  // Places cannot be skipped, so an empty array holds the fourth to let the output stand fifth.
  // The eleven fields after it may be left out.
  const json positional =
      json::array({1, object["sources"], object["ranges"], json::array(), object["output"]});
  auto from_array = decode_edl(positional);
  ASSERT_TRUE(from_array.has_value()) << from_array.error();
  EXPECT_EQ(*from_array, *decode_edl(object));
  // Two elements end before the ranges, which have no default, so the list is refused by its
  // length.
  EXPECT_EQ(refusal(json::array({1, object["sources"]})),
            "invalid length 2, expected struct Edl with 16 elements");
}

TEST(EdlDecode, RecordDefaultsWhenLeftOut) {
  auto edl = minimal_edl();
  edl["transitions"] = json::parse(R"([{"at": 1, "kind": "fade"}])");
  // Two of six elements are enough, since the others have defaults. With the time alone the freeze
  // is refused, so the duration is required.
  edl["freezes"] = json::parse(R"([[3, 0.5]])");
  edl["ranges"][0]["zoom"] = json::parse(R"({"keys": [{"t": 0, "z": 1}]})");
  edl["overlays"] = json::parse(R"([{"file":"b.mp4","startInOutput":1.2,"duration":0.8,
      "kind":"broll","bubble":{},"zoom":1.15,"fileStart":12}])");
  edl["music"] = json::parse(R"({"file": "m.mp3", "gain": 0.5, "duckGain": null})");
  // Reads although the sound is "file" and no file is named. That combination is left for
  // validate_edl to refuse.
  edl["sfx"] = json::parse(R"([{"sound": "file", "at": [], "gain": 1, "gains": null}])");
  edl["dub"] = json::parse(R"({"file": "dub.wav"})");
  edl["voice"] = json::parse(R"([{"file": "v.wav", "at": 1}])");
  // An empty object gives a colour record full of defaults, while null leaves the colour unset.
  edl["output"]["color"] = json::object();
  edl["output"]["grade"] = "warm_cinematic";
  edl["stabilize"] = json::parse(R"(["s1"])");
  auto decoded = decode_edl(edl);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();

  EXPECT_EQ(decoded->transitions[0].kind, TransitionKind::fade);
  EXPECT_EQ(decoded->transitions[0].strength, TransitionStrength::subtle);
  const auto& freeze = decoded->freezes[0];
  EXPECT_EQ(freeze.at, 3);
  EXPECT_EQ(freeze.duration, 0.5);
  EXPECT_FALSE(freeze.image || freeze.focus);
  // Both default to true, unlike most switches here, so a freeze that should have neither has to
  // say so.
  EXPECT_TRUE(freeze.punch && freeze.flash);
  // A time of 0 and a factor of 1 are what a default key holds, so equality also shows that no
  // other field was set.
  EXPECT_EQ(decoded->ranges[0].zoom->keys[0], ZoomKey{});
  const auto& overlay = decoded->overlays[0];
  EXPECT_EQ(overlay.bubble, (FaceBubble{}));
  EXPECT_EQ(overlay.bubble->corner, BubbleCorner::top_right);
  EXPECT_EQ(overlay.bubble->shape, BubbleShape::circle);
  EXPECT_EQ(overlay.zoom, 1.15);
  EXPECT_EQ(overlay.file_start, 12.0);
  EXPECT_EQ(decoded->music->gain, 0.5);
  EXPECT_FALSE(decoded->music->duck_gain);
  EXPECT_TRUE(decoded->music->speech.empty());
  EXPECT_FALSE(decoded->music->under_bumpers);
  EXPECT_EQ(decoded->music->fade_in_ms, 1000);
  EXPECT_EQ(decoded->music->fade_out_ms, 1500);
  EXPECT_EQ(decoded->sfx[0].sound, SfxSound::file);
  EXPECT_FALSE(decoded->sfx[0].file || decoded->sfx[0].gains);
  EXPECT_EQ(decoded->dub->original_gain, 0);
  EXPECT_EQ(decoded->voice[0].gain, 1);
  EXPECT_EQ(*decoded->output.color, ColorAdjust{});
  EXPECT_EQ(decoded->output.grade, "warm_cinematic");
  EXPECT_EQ(decoded->stabilize, std::vector<std::string>{"s1"});
}

// The JSON library stores 3 as an integer, and fields of type double must take that form too. The
// reverse does not hold: a width of 1080.5 is refused.
TEST(EdlDecode, IntegersReadAsNumbers) {
  auto edl = minimal_edl();
  edl["ranges"][0]["start"] = 3;
  edl["ranges"][0]["end"] = 5;
  auto decoded = decode_edl(edl);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->ranges[0].start, 3.0);
}

// The words in JSON use hyphens where the enumerators use underscores. A null bubble or speed
// reads as unset, the same as leaving the key out.
TEST(EdlDecode, BubbleWordsAndNullAsNone) {
  auto edl = minimal_edl();
  edl["overlays"] = json::parse(R"([
    {"file":"b.mp4","startInOutput":0,"duration":1,"kind":"broll",
     "bubble":{"corner":"bottom-left","shape":"rounded"}},
    {"file":"b.mp4","startInOutput":0,"duration":1,"kind":"broll","bubble":null,"speed":null}])");
  auto decoded = decode_edl(edl);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  EXPECT_EQ(decoded->overlays[0].bubble->corner, BubbleCorner::bottom_left);
  EXPECT_EQ(decoded->overlays[0].bubble->shape, BubbleShape::rounded);
  EXPECT_FALSE(decoded->overlays[1].bubble || decoded->overlays[1].speed);
}

TEST(RenderOptionsDecode, NullAndObjectForms) {
  EXPECT_EQ(*decode_render_options(json(nullptr)), RenderOptions{});
  EXPECT_EQ(*decode_render_options(json::object()), RenderOptions{});
  auto options = decode_render_options(json::parse(R"({"quality":"preview","keepTemp":true})"));
  ASSERT_TRUE(options.has_value()) << options.error();
  EXPECT_EQ(options->quality, RenderQuality::preview);
  EXPECT_TRUE(options->keep_temp);
  EXPECT_EQ(decode_render_options(json::parse(R"({"quality":"final"})"))->quality,
            RenderQuality::final);
  // The options as a whole may be null, but this field may not; it can only be left out.
  EXPECT_FALSE(decode_render_options(json::parse(R"({"keepTemp":null})")).has_value());
}

// The quality is one of its three words, letter case counting. Another text reads as the
// render's own refusal (the rest of the options still read); a value that is no text at all is
// the reader's.
TEST(RenderOptionsDecode, AnotherQualityWordReadsAsTheRendersRefusal) {
  for (const char* other :
       {R"({"quality":"Final","keepTemp":true})", R"({"quality":"best","keepTemp":true})",
        R"({"quality":"","keepTemp":true})"}) {
    const auto options = decode_render_options(json::parse(other));
    ASSERT_TRUE(options.has_value()) << other << ": " << options.error();
    // The quality has two layers: the outer tells whether the key was given, the inner holds
    // either a known word or a refusal. Both must be checked, in this order, before the error is
    // read.
    ASSERT_TRUE(options->quality.has_value()) << other;
    ASSERT_FALSE(options->quality->has_value()) << other;
    // Compares the characters, since the code is a C string and EXPECT_EQ would compare addresses.
    EXPECT_STREQ(options->quality->error().code, "invalid_request") << other;
    EXPECT_EQ(options->quality->error().message, "quality ต้องเป็น draft, preview หรือ final")
        << other;
    // Shows that reading goes on after the unknown word and that the other options are kept.
    EXPECT_TRUE(options->keep_temp) << other;
  }
  // A choice may also be written as an object with the word as its key and null as its value, as
  // with a transition's kind.
  EXPECT_EQ(*decode_render_options(json::parse(R"({"quality":{"draft":null}})"))->quality,
            RenderQuality::draft);
  // An unknown quality word does not hide a fault elsewhere: the wrong type of keepTemp still
  // refuses the options as a whole.
  EXPECT_FALSE(decode_render_options(json::parse(R"({"quality":"Final","keepTemp":3})")));
  const auto number = decode_render_options(json::parse(R"({"quality":3})"));
  ASSERT_FALSE(number.has_value());
  EXPECT_TRUE(number.error().starts_with("quality: ")) << number.error();
}

// Gives the spelling used in JSON, with a hyphen where the enumerator has an underscore. The last
// check goes the other way, so both directions must agree on the spelling.
TEST(EdlWords, SpellTheChoices) {
  EXPECT_EQ(word(MotionKind::zoom_in), "zoom-in");
  EXPECT_EQ(word(FitMode::blur_pad), "blur-pad");
  EXPECT_EQ(word(TransitionKind::fadewhite), "fadewhite");
  EXPECT_EQ(word(SfxSound::file), "file");
  EXPECT_EQ(*decode_motion_kind(json("pan-down")), MotionKind::pan_down);
}

}  // namespace
}  // namespace zorvik::edl
