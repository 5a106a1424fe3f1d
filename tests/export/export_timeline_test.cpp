/*
 * Exercises the two gates an export timeline passes before anything is written: the reader that
 * turns JSON into an ExportTimeline, and the checks that judge the values it holds. Reader tests
 * patch one small valid document and compare the error text exactly, so order and wording of
 * messages are part of the contract. Check tests read that same document into a struct, edit it in
 * memory and compare the verdict, which reaches values JSON input need not supply, such as NaN.
 * Helpers fold success and failure into one string, so accepted and refused cases share a table.
 */
#include "export/export_timeline.hpp"
#include "export/export_checks.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <string>

namespace zorvik::exports {
namespace {

using nlohmann::json;

// The base that the other tests patch. Its single clip runs from 0 to 2, so the whole cut is 2 s
// long; many bounds in the check tables below rest on that length, and changing it would shift
// their verdicts.
json minimal() {
  return json::parse(R"({"name":"p","width":1080,"height":1920,"fps":30,
    "sources":{"a":"/m/a.mp4"},"video":[{"source":"a","start":0,"end":2}]})");
}

// Gives the word read on success instead of touching an error that does not exist, so input
// accepted by mistake shows up as a plain text mismatch.
std::string refusal(const json& value) {
  auto read = deserialize_export_timeline(value);
  return read ? std::string("read") : read.error();
}

// Fixes what an omitted key becomes: lists are empty, optional parts stay unset, and plain fields
// take a fixed default such as crop_center.
TEST(ExportTimelineReader, MinimalTimelineTakesEveryDefault) {
  auto read = deserialize_export_timeline(minimal());
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->fps, 30.0);
  EXPECT_FALSE(read->fixed_fps);
  EXPECT_EQ(read->fit, FitMode::crop_center);
  EXPECT_TRUE(read->broll.empty() && read->audio.empty() && read->captions.empty() &&
              read->sfx.empty() && read->fonts.empty() && read->keywords.empty());
  EXPECT_FALSE(read->caption_style || read->intro || read->hook || read->logo || read->music ||
               read->main_volume);
  EXPECT_TRUE(read->installed_fonts.empty());
  EXPECT_FALSE(read->video[0].muted);
}

TEST(ExportTimelineReader, RefusalsNameTheFirstProblem) {
  json no_name = minimal();
  // Two required keys go missing at once, yet the message speaks of name alone. This pins the
  // order in which fields are looked for: name before video, and below, sources before video.
  no_name.erase("name");
  no_name.erase("video");
  EXPECT_EQ(refusal(no_name), "missing field `name`");
  json no_sources = minimal();
  no_sources.erase("sources");
  no_sources.erase("video");
  EXPECT_EQ(refusal(no_sources), "missing field `sources`");

  // A key to set on the base document, the value to give it, and whether the reader should still
  // accept the result.
  struct Case {
    const char* key;
    json value;
    bool reads;
  };
  // Pins three rules. An integer field refuses a JSON float even when it is whole, as 1080.0 is.
  // Null stands for unset in the optional fields tried here, but is refused for a flag such as
  // fixedFps and for a list such as broll. An unknown key is passed over whatever is nested in it.
  const Case cases[] = {
      {"width", 1080.5, false},
      {"width", 1080.0, false},
      {"width", -1, false},
      {"fixedFps", nullptr, false},
      {"captionStyle", nullptr, true},
      {"hook", nullptr, true},
      {"mainVolume", nullptr, true},
      {"broll", nullptr, false},
      {"broll", json::array(), true},
      {"whatever", {{"deep", {1, 2, {{"x", nullptr}}}}}, true},
  };
  for (const Case& c : cases) {
    // Starts from a fresh copy, so a refused value from one case cannot spill into the next.
    json timeline = minimal();
    timeline[c.key] = c.value;
    EXPECT_EQ(deserialize_export_timeline(timeline).has_value(), c.reads) << c.key << c.value;
  }
}

TEST(ExportTimelineReader, ClipsInBothFormsAndTheirMessages) {
  json timeline = minimal();
  // A clip may also be an array read by position: source, start, end, then three members that may
  // be left off. Three elements are enough here.
  timeline["video"] = json::parse(R"([["a", 1, 3]])");
  auto read = deserialize_export_timeline(timeline);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->video[0].end, 3);
  EXPECT_FALSE(read->video[0].zoom || read->video[0].motion);

  // Two elements are too few and seven are too many. Both messages quote the full count of 6,
  // although trailing members may be omitted.
  timeline["video"] = json::parse(R"([["a", 1]])");
  EXPECT_EQ(refusal(timeline),
            "video[0]: invalid length 2, expected struct MainClip with 6 elements");
  timeline["video"] = json::parse(R"([["a", 1, 2, false, null, null, 7]])");
  EXPECT_EQ(refusal(timeline),
            "video[0]: invalid length 7, expected struct MainClip with 6 elements");

  timeline = minimal();
  timeline["audio"] = json::parse(R"([{"path":"/s.wav","at":0,"duration":1}])");
  EXPECT_EQ(refusal(timeline), "audio[0]: missing field `role`");
  // The same element is then repaired step by step: first no role, then an unknown one, then a
  // good one.
  timeline["audio"][0]["role"] = "dub";
  EXPECT_EQ(refusal(timeline),
            "audio[0].role: unknown variant `dub`, expected one of `voice`, `music`, `sfx`");
  // An enum value may also be written as an object with one key and a null value; it reads the
  // same as the plain string music.
  timeline["audio"][0]["role"] = json{{"music", nullptr}};
  read = deserialize_export_timeline(timeline);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->audio[0].role, AudioRole::music);
  EXPECT_EQ(read->audio[0].volume, 1);

  timeline = minimal();
  // No duration is given, and the reader leaves it unset rather than refusing. Whether one is
  // needed depends on the kind of file, which the checks decide.
  timeline["intro"] = {{"path", "/i.mp4"}};
  timeline["motion"] = 1;  // unknown at the top level
  // The same key that is ignored at the top level is read inside a clip, here in the array form
  // with its kind first.
  timeline["video"][0]["motion"] = json::parse(R"(["zoom-in", 1.2])");
  read = deserialize_export_timeline(timeline);
  ASSERT_TRUE(read) << read.error();
  EXPECT_FALSE(read->intro->duration);
  EXPECT_EQ(read->video[0].motion->kind, MotionKind::zoom_in);
}

TEST(ExportTimelineReader, TextsFontsLogoAndSounds) {
  json timeline = minimal();
  // An empty object differs from an absent key or null: the style exists and holds its defaults,
  // where the others leave it unset.
  timeline["captionStyle"] = json::object();
  auto read = deserialize_export_timeline(timeline);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read->caption_style, CaptionStyle{});
  EXPECT_EQ(read->caption_style->color, "#FFFFFF");
  EXPECT_EQ(read->caption_style->size_px, 72);
  EXPECT_EQ(read->caption_style->position, CaptionPosition::bottom);

  // Pairs a patch with its full message. The message opens with the path to the faulty value,
  // counting list items from zero, while the checks further down count from one. The logo case
  // uses 3000000000 because it is above 2147483647, the largest i32.
  const std::pair<json, std::string> refused[] = {
      {{{"captionStyle", {{"outline", "glow"}}}},
       "captionStyle.outline: unknown variant `glow`, expected one of `none`, `stroke`, "
       "`shadow`, `box`"},
      {{{"captionStyle", {{"position", "center"}}}},
       "captionStyle.position: unknown variant `center`, expected one of `top`, `middle`, "
       "`bottom`"},
      {{{"captionStyle", {{"color", nullptr}}}},
       "captionStyle.color: invalid type: null, expected a string"},
      {{{"hook", {{"text", "h"}}}}, "hook: missing field `duration`"},
      {{{"logo", {{"path", "/l.png"}, {"x", 3000000000}}}},
       "logo.x: invalid value: integer `3000000000`, expected i32"},
      {{{"sfx", json::array({{{"sound", "pop"}}})}}, "sfx[0]: missing field `at`"},
      {{{"captions", json::array({{{"start", 0}, {"end", 1}, {"text", "a"}, {"pops", nullptr}}})}},
       "captions[0].pops: invalid type: null, expected a sequence"},
      {{{"fonts", json::array({{{"id", "c"}, {"family", "F"}, {"weight", 700.5}}})}},
       "fonts[0].weight: invalid type: floating point `700.5`, expected u32"},
  };
  for (const auto& [patch, message] : refused) {
    json t = minimal();
    // update replaces whole top-level keys, so a patched list or object stands alone and is not
    // merged with what the base held.
    t.update(patch);
    EXPECT_EQ(refusal(t), message) << patch;
  }

  timeline = minimal();
  // Gives these items few members beyond the needed ones, so the expectations below show the
  // defaults. It also shows that the reader judges shape and not sense: a transition of kind x and
  // a file sound with an empty hit list both read.
  timeline.update(json::parse(R"({
    "fonts":[{"id":"caption","family":"F"}],
    "hook":{"text":"h","duration":2},
    "logo":{"path":"/l.png","x":-20},
    "sfx":[{"sound":"file","at":[]}],
    "transitions":[{"at":1,"kind":"x"}],
    "freezes":[{"at":1,"duration":1}],
    "captions":[{"start":0,"end":1,"text":"a"}]})"));
  read = deserialize_export_timeline(timeline);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->fonts[0].weight, 400u);
  EXPECT_EQ(read->hook->start, 0);
  // The offset is signed, so a negative position survives reading.
  EXPECT_EQ(read->logo->x, -20);
  EXPECT_EQ(read->sfx[0].sound, SfxSound::file);
  EXPECT_EQ(read->sfx[0].gain, 1);
  EXPECT_EQ(read->transitions[0].label, "");
  EXPECT_EQ(read->freezes[0].text, "");
  EXPECT_TRUE(read->captions[0].pops.empty());
}

// ---------------------------------------------------------------------------------------------

ExportTimeline valid() {
  // Dereferences without testing, which holds as long as the minimal document reads; the first
  // reader test covers that. The caller gets its own copy to edit.
  auto read = deserialize_export_timeline(minimal());
  return *read;
}

// Sets the sound and its times and leaves the other members at their defaults, so a case can add
// gain or gains afterwards.
SfxHits hits(SfxSound sound, std::vector<double> at) {
  SfxHits out;
  out.sound = sound;
  out.at = std::move(at);
  return out;
}

// The validator returns a message or nothing. Nothing becomes ok, which lets accepted and refused
// timelines be compared in the same way.
std::string verdict(const ExportTimeline& timeline) {
  return validate_export_timeline(timeline).value_or("ok");
}

TEST(ExportTimelineChecks, RulesInOrderWithTheirMessages) {
  // Being constexpr, this can be read inside lambdas that capture nothing. They must capture
  // nothing to convert to the plain function pointers in the table.
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  using Edit = void (*)(ExportTimeline&);
  // Where a limit matters, the table tends to hold the last accepted value next to the first
  // refused one: width 16384 and 16385, fps 240 and 240.5, zoom 2.0 and 2.01.
  const std::pair<Edit, const char*> cases[] = {
      {[](ExportTimeline&) {}, "ok"},
      {[](ExportTimeline& t) {
         // Breaks two rules at once: no video, and 6000 captions, which is over the item limit.
         // The message about missing video must win, so that rule comes first.
         t.video.clear();
         t.captions.resize(6000);
       },
       "ยังไม่มีช่วงวิดีโอให้ส่งออก"},
      {[](ExportTimeline& t) {
         // 4000 clips and 1000 captions make 5000 items, the most accepted. The clips add up to
         // 8000 s, well inside a day, so their length does not interfere.
         t.video.resize(4000, t.video[0]);
         t.captions.resize(1000, Caption{0, 1, "a", {}, {}});
       },
       "ok"},
      {[](ExportTimeline& t) {
         // One caption more gives 5001 items, and the timeline is refused.
         t.video.resize(4000, t.video[0]);
         t.captions.resize(1001, Caption{0, 1, "a", {}, {}});
       },
       "ชิ้นงานบนไทม์ไลน์มากเกินไป"},
      {[](ExportTimeline& t) { t.width = 16384; }, "ok"},
      {[](ExportTimeline& t) { t.width = 16385; }, "ขนาดภาพไม่ถูกต้อง"},
      {[](ExportTimeline& t) { t.fps = 240; }, "ok"},
      {[](ExportTimeline& t) { t.fps = 240.5; }, "เฟรมเรตไม่ถูกต้อง"},
      {[](ExportTimeline& t) { t.fps = 0; }, "เฟรมเรตไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.video.resize(3, t.video[0]);
         // The base defines only source a. Clip index 2 is reported as number 3, since messages
         // for the user count from one.
         t.video[2].source = "b";
       },
       "ช่วงที่ 3: ไม่รู้จักไฟล์ b"},
      {[](ExportTimeline& t) { t.video[0].start = t.video[0].end = 2; }, "ช่วงที่ 1: เวลาไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.video[0].motion = MainMotion{{}, 9, {}};
       },
       "ช่วงที่ 1: การเคลื่อนภาพไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         // Comparisons with NaN are false, so a test of the form below the minimum or above the
         // maximum would let it pass. This case demands that it be refused.
         t.video[0].motion = MainMotion{{}, {}, Focus{nan, 0.5}};
       },
       "ช่วงที่ 1: การเคลื่อนภาพไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         // Starts at 2, exactly where the 2 s cut ends, and is refused. The next case starts at
         // 1.999 and passes although it runs beyond the end, so the start is what must lie inside
         // the cut.
         t.broll = {BrollClip{"/b.mp4", 2, 1, 0, {}, {}}};
       },
       "B-roll ที่ 1: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.broll = {BrollClip{"/b.mp4", 1.999, 1, 0, {}, 2.0}};
       },
       "ok"},
      {[](ExportTimeline& t) {
         t.broll = {BrollClip{"/b.mp4", 1, 1, 0, {}, 2.01}};
       },
       "B-roll ที่ 1: zoom ต้องอยู่ระหว่าง 1.0–2.0"},
      {[](ExportTimeline& t) {
         // The cutaway names source x, which is not among the sources. Its times 0 to 1 are fine,
         // so the name alone causes the refusal.
         t.broll = {BrollClip{"/b.mp4", 1, 1, 0, Cutaway{"x", 0, 1}, {}}};
       },
       "B-roll ที่ 1: ช่วงคนพูดไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.audio = {AudioClip{"/a.wav", 0, 1, 0, AudioRole::sfx, 4.5}};
       },
       "เสียงที่ 1: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         // A caption that ends where it starts has no length and is refused.
         t.captions = {Caption{1, 1, "a", {}, {}}};
       },
       "ซับบรรทัดที่ 1: เวลาไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.keywords = {StillClip{"/k.svg", 0, 1}};
       },
       "คำเด่นที่ 1: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         // The upper-case extension must still be recognised as a picture. A picture has no length
         // of its own, so the duration has to be given; with 3 the same card passes.
         t.intro = Bumper{"/card.PNG", {}};
       },
       "Intro เป็นรูปภาพ ต้องระบุความยาว"},
      {[](ExportTimeline& t) {
         t.intro = Bumper{"/card.PNG", 3};
       },
       "ok"},
      {[](ExportTimeline& t) {
         t.intro = Bumper{"/card.PNG", 601};
       },
       "Intro: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         // A path of one blank counts as no path.
         t.outro = Bumper{" ", {}};
       },
       "Outro: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.hook.emplace();
         t.hook->text = "h";
         // Begins at the end of the 2 s cut, so there would be nothing left to lay it over.
         t.hook->start = 2;
         t.hook->duration = 1;
       },
       "Hook: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.logo = LogoImage{"/logo.svg", 0, 0, false};
       },
       "โลโก้ต้องเป็นไฟล์รูป"},
      {[](ExportTimeline& t) {
         t.music.emplace();
         t.music->file = "/m.mp3";
         t.music->gain = 2.5;
       },
       "เพลง: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.fonts.resize(9, ExportFont{"c", "F", 400, {"x"}, {}});
       },
       "ฟอนต์: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.fonts = {ExportFont{"c", "F", 400, {"a", "b", "c", "d", "e"}, {}}};
       },
       "ฟอนต์: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         // The fourth member may be empty when the font names a file instead.
         t.fonts = {ExportFont{"c", "F", 400, {}, "/f.ttf"}};
       },
       "ok"},
      {[](ExportTimeline& t) { t.sfx = {hits(SfxSound::file, {1})}; }, "เสียงประกอบ: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         // 1000 hits at the same moment are accepted, so equal times are no fault, and a gain of 4
         // is still within range.
         t.sfx = {hits(SfxSound::pop, std::vector<double>(1000, 1.0))};
         t.sfx[0].gain = 4;
       },
       "ok"},
      {[](ExportTimeline& t) {
         t.sfx = {hits(SfxSound::pop, {1, 2})};
         // One gain for two hits: when gains are listed, they must match the hits in number.
         t.sfx[0].gains = std::vector{1.0};
       },
       "เสียงประกอบ: ข้อมูลไม่ถูกต้อง"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ExportTimeline timeline = valid();
    cases[i].first(timeline);
    // The lambdas have no names, so the index is what identifies a failing case.
    EXPECT_EQ(verdict(timeline), cases[i].second) << "case " << i;
  }
}

// Finite but absurd values would overflow the frames, microseconds and fractions the writers
// compute from them: each is refused with its rule's own message; a day is the most.
TEST(ExportTimelineChecks, AbsurdTimesAndSizesAreRefused) {
  constexpr double huge = 1e300;
  using Edit = void (*)(ExportTimeline&);
  // A day is 86400 s. Three clips of 40000 s are each below it, but the running total goes 40000,
  // 80000, 120000, so the third clip is the one reported.
  const std::pair<Edit, const char*> cases[] = {
      {[](ExportTimeline& t) { t.video[0].end = huge; }, "ช่วงที่ 1: เวลาไม่ถูกต้อง"},
      {[](ExportTimeline& t) { t.video[0].end = 86400; }, "ok"},
      {[](ExportTimeline& t) {
         // Each clip is fine; the third takes the cut past a day.
         t.video.assign(3, MainClip{"a", 0, 40000, false, {}, {}});
       },
       "ช่วงที่ 3: เวลาไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.broll = {BrollClip{"/b.mp4", 1, huge, 0, {}, {}}};
       },
       "B-roll ที่ 1: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.broll = {BrollClip{"/b.mp4", 1, 1, huge, {}, {}}};
       },
       "B-roll ที่ 1: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         // Source a exists, unlike the x in the earlier table, so only the length can be at fault.
         t.broll = {BrollClip{"/b.mp4", 1, 1, 0, Cutaway{"a", 0, huge}, {}}};
       },
       "B-roll ที่ 1: ช่วงคนพูดไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.audio = {AudioClip{"/a.wav", huge, 1, 0, AudioRole::sfx, 1}};
       },
       "เสียงที่ 1: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.audio = {AudioClip{"/a.wav", 0, huge, 0, AudioRole::voice, 1}};
       },
       "เสียงที่ 1: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.audio = {AudioClip{"/a.wav", 0, 1, huge, AudioRole::music, 1}};
       },
       "เสียงที่ 1: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.captions = {Caption{0, huge, "a", {}, {}}};
       },
       "ซับบรรทัดที่ 1: เวลาไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.caption_style.emplace();
         // 1e308 is still a finite double, so testing for infinity alone would not stop it; the
         // size needs an upper bound.
         t.caption_style->size_px = 1e308;
       },
       "สไตล์ซับ: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.caption_style.emplace();
         t.caption_style->size_px = 0;
       },
       "สไตล์ซับ: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) { t.caption_style.emplace(); }, "ok"},
      {[](ExportTimeline& t) {
         t.keywords = {StillClip{"/k.png", huge, 1}};
       },
       "คำเด่นที่ 1: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.hook.emplace();
         t.hook->text = "h";
         t.hook->duration = huge;
       },
       "Hook: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.hook.emplace();
         t.hook->text = "h";
         t.hook->duration = 1;
         t.hook->size_px = 1e308;
       },
       "Hook: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         // The first hit is fine, so every time in the list has to be looked at, not just the
         // first.
         t.sfx = {hits(SfxSound::pop, {1, huge})};
       },
       "เสียงประกอบ: ข้อมูลไม่ถูกต้อง"},
      // Music fades and speech spans, transitions and freezes, bound by the cut (2 s) or a day.
      {[](ExportTimeline& t) {
         t.music.emplace();
         t.music->file = "/s.mp3";
         t.music->fade_in_ms = huge;
       },
       "เพลง: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.music.emplace();
         t.music->file = "/s.mp3";
         t.music->fade_out_ms = -1;
       },
       "เพลง: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.music.emplace();
         t.music->file = "/s.mp3";
         t.music->fade_in_ms = 20000;  // longer than the bed: shortened to fit it
         // A speech span may begin slightly before zero. The fade above is 20 s against a 2 s cut
         // and is accepted too, unlike the huge and negative fades before it.
         t.music->speech = {{-0.2, 1.5}};
       },
       "ok"},
      {[](ExportTimeline& t) {
         t.music.emplace();
         t.music->file = "/s.mp3";
         t.music->speech = {{0, huge}};
       },
       "เพลง: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         // The first mark is valid, which shows that the number in the message is the position of
         // the faulty one.
         t.transitions = {TransitionMark{1, "fade", ""}, TransitionMark{huge, "fade", ""}};
       },
       "ทรานสิชันที่ 2: เวลาไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         // The cut covers 0 up to but not including 2, so a mark at 2 lies outside it.
         t.transitions = {TransitionMark{2, "fade", ""}};
       },
       "ทรานสิชันที่ 1: เวลาไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.freezes = {FreezeMark{1, huge, ""}};
       },
       "จุดหยุดภาพที่ 1: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.freezes = {FreezeMark{huge, 1, ""}};
       },
       "จุดหยุดภาพที่ 1: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.freezes = {FreezeMark{1, 0, ""}};
       },
       "จุดหยุดภาพที่ 1: ข้อมูลไม่ถูกต้อง"},
      {[](ExportTimeline& t) {
         t.transitions = {TransitionMark{1.5, "whip", "Whip"}};
         // The freeze lasts from 1 to 1.5 and meets the transition there; touching is allowed.
         t.freezes = {FreezeMark{1, 0.5, "wow"}};
       },
       "ok"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ExportTimeline timeline = valid();
    cases[i].first(timeline);
    EXPECT_EQ(verdict(timeline), cases[i].second) << "case " << i;
  }
}

}  // namespace
}  // namespace zorvik::exports
