/*
 * Changes a small edit list that passes every rule and compares what validate_edl returns with the
 * exact Thai message, an empty text standing for a pass. Three groups of cases run through one
 * parameterised test, and each case gets a fresh list, so none can affect another. Many cases lean
 * on the numbers of that list: sources s1 and s2, and ranges of 2 s and 3 s that make a cut of 5
 * s. The tests at the end call the rules for zoom, colour and overlays directly, without going
 * through a whole list.
 */
#include "edl/edl_checks.hpp"

#include "media/zoom_keys.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <ostream>
#include <string>

namespace zorvik::edl {
namespace {

using media::testing::zoom_key;
using media::testing::zoom_of;

// Comparisons such as less-than and greater-than are false for NaN, so a check that only looks for
// values below 0 or above 1 would let it through. The cases that use it hold the rules to refusing
// it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two ranges of 2 s and 3 s (a 5 s body), a 1080×1920 30 fps output, nothing else.
Edl valid_edl() {
  Edl edl;
  edl.version = 1;
  edl.sources = {{"s1", "/clips/a.mp4"}, {"s2", "/clips/b.mp4"}};
  Range first;
  first.source = "s1";
  first.start = 0;
  first.end = 2;
  Range second;
  second.source = "s2";
  // Range times count within the source file. This range is 10–13 s of s2 but 2–5 s of the cut,
  // and overlays, sounds, transitions and freezes are placed by the time in the cut.
  second.start = 10;
  second.end = 13;
  edl.ranges = {first, second};
  edl.output.width = 1080;
  edl.output.height = 1920;
  edl.output.fps = 30;
  return edl;
}

// The default span of 1–2 s lies well inside the 5 s cut, so a case about another field does not
// trip the time rules. Position and size stay unset, which for B-roll means full frame.
Overlay overlay(OverlayKind kind, std::string file, double start = 1, double duration = 1) {
  Overlay layer;
  layer.file = std::move(file);
  layer.kind = kind;
  layer.start_in_output = start;
  layer.duration = duration;
  return layer;
}

// The sound is pop, which needs no file. A case that switches to SfxSound::file without naming one
// is refused.
Sfx sfx_at(std::vector<double> times) {
  Sfx sfx;
  sfx.sound = SfxSound::pop;
  sfx.at = std::move(times);
  sfx.gain = 1;
  return sfx;
}

// The time must lie inside the cut, and 0 already counts as outside for a transition, while a
// sound effect at 0 passes.
Transition transition_at(double at) {
  Transition transition;
  transition.at = at;
  return transition;
}

// A freeze runs from at to at + duration. Against the 5 s cut, 4.0005 with 1 s ends at 5.0005 and
// still passes, while 4.5 with 1 s ends at 5.5 and is refused.
Freeze freeze_at(double at, double duration) {
  Freeze freeze;
  freeze.at = at;
  freeze.duration = duration;
  return freeze;
}

// The end may overrun the cut slightly: with a 5 s cut, 5.04 passes and 5.06 is refused. The start
// gets no such room. A span of 5–5.04 is also too short, but it is reported as outside the cut, so
// that rule comes first.
VoiceFx voice_fx(double start, double end) {
  VoiceFx span;
  span.start = start;
  span.end = end;
  return span;
}

// One change to the valid list and the message it must cause. The name becomes part of the
// GoogleTest name, so it must be unique within its group and hold only letters, digits and
// underscores.
struct Case {
  const char* name;
  // Edits the list in place; it should leave every part valid that the case is not about, or an
  // earlier rule may answer instead.
  std::function<void(Edl&)> change;
  const char* failure;  // empty: the list passes
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failure would print the parameter as raw bytes.
void PrintTo(const Case& check, std::ostream* out) {
  *out << check.name;
}

class ValidateEdl : public ::testing::TestWithParam<Case> {};

// Validation gives one message, from the first rule that fails. A pass gives nullopt, which
// value_or turns into the empty text that passing cases carry, so one comparison serves both
// outcomes.
TEST_P(ValidateEdl, FirstFailingRule) {
  auto edl = valid_edl();
  GetParam().change(edl);
  const std::string expected = GetParam().failure;
  EXPECT_EQ(validate_edl(edl).value_or(""), expected);
}

// Ranges, output, colour, sound fade and overlays: one case per rule, plus the boundaries.
INSTANTIATE_TEST_SUITE_P(
    ListRangesOutput, ValidateEdl,
    ::testing::Values(
        Case{"Valid", [](Edl&) {}, ""},
        Case{"VersionTwoWinsOverEverything",
             [](Edl& e) {
               // Breaks three rules at once: the version, the empty ranges and the width. Only the
               // version is reported, so it has to be checked before the rest of the list is
               // looked at.
               e.version = 2;
               e.ranges.clear();
               e.output.width = 3;
             },
             "ไม่รองรับ EDL เวอร์ชัน 2"},
        Case{"NoRanges", [](Edl& e) { e.ranges.clear(); }, "ยังไม่มีช่วงคลิปที่จะตัด"},
        Case{"Ranges2000", [](Edl& e) { e.ranges.resize(2000, e.ranges[0]); }, ""},
        Case{"Ranges2001", [](Edl& e) { e.ranges.resize(2001, e.ranges[0]); },
             "ช่วงคลิปมากเกินไป (สูงสุด 2000)"},
        Case{"Overlays5000",
             [](Edl& e) { e.overlays.resize(5000, overlay(OverlayKind::caption, "c.png")); }, ""},
        Case{"Overlays5001",
             [](Edl& e) { e.overlays.resize(5001, overlay(OverlayKind::caption, "c.png")); },
             "overlay มากเกินไป (สูงสุด 5000)"},
        Case{"BlankSourcePath", [](Edl& e) { e.sources["s3"] = " \u3000"; },
             "รายการไฟล์ต้นฉบับมีช่องว่าง"},
        Case{"RangeGain", [](Edl& e) { e.ranges[1].gain = 1.5; },
             "ช่วงที่ 2: ระดับเสียงต้องอยู่ระหว่าง 0–1"},
        Case{"RangeFocus",
             [](Edl& e) {
               // The first coordinate is valid, so the refusal can only come from the NaN in the
               // second.
               e.ranges[0].focus = Focus{0.5, kNaN};
             },
             "ช่วงที่ 1: จุดโฟกัสต้องอยู่ในภาพ (0–1)"},
        Case{"RangeMotionZoom", [](Edl& e) { e.ranges[0].motion_zoom = 9; },
             "ช่วงที่ 1: ซูมได้ระหว่าง 1–8 เท่า"},
        Case{"RangeUnknownSource", [](Edl& e) { e.ranges[1].source = "s9"; },
             "ช่วงที่ 2 อ้างถึงไฟล์ s9 ที่ไม่มีในรายการ"},
        Case{"RangeNegativeStart", [](Edl& e) { e.ranges[0].start = -1; }, "ช่วงที่ 1 มีเวลาไม่ถูกต้อง"},
        Case{"RangeNegativeZeroStart", [](Edl& e) { e.ranges[0].start = -0.0; }, ""},
        Case{"RangeInfiniteEnd",
             [](Edl& e) { e.ranges[0].end = std::numeric_limits<double>::infinity(); },
             "ช่วงที่ 1 มีเวลาไม่ถูกต้อง"},
        Case{"RangeShortest", [](Edl& e) { e.ranges[0].end = 0.04; }, ""},
        // A length computed from times written to the hundredth is measured in whole
        // milliseconds, wherever the range sits in its file.
        Case{"RangeShortestLateInFile",
             [](Edl& e) {
               e.ranges[0].start = 15.58;
               e.ranges[0].end = 15.62;
             },
             ""},
        Case{"RangeShortestEarlierInFile",
             [](Edl& e) {
               e.ranges[0].start = 6.68;
               e.ranges[0].end = 6.72;
             },
             ""},
        Case{"RangeTooShortLateInFile",
             [](Edl& e) {
               // 15.619 − 15.58 is 39 ms, one short of the 40 ms that the two cases before accept.
               // Measuring in whole milliseconds must absorb floating-point error without letting
               // this one through.
               e.ranges[0].start = 15.58;
               e.ranges[0].end = 15.619;
             },
             "ช่วงที่ 1 สั้นเกินไปหรือเวลาจบอยู่ก่อนเวลาเริ่ม"},
        Case{"RangeTooShort", [](Edl& e) { e.ranges[0].end = 0.039; },
             "ช่วงที่ 1 สั้นเกินไปหรือเวลาจบอยู่ก่อนเวลาเริ่ม"},
        Case{"RangeZoomKeysInOrder",
             [](Edl& e) {
               // Two keys at 1 s pass, so times may repeat but not fall. In the next case 0.5
               // follows 1 and is refused.
               e.ranges[0].zoom = zoom_of({zoom_key(0, 1), zoom_key(1, 1.2), zoom_key(1, 1.3)});
             },
             ""},
        Case{"RangeZoomKeysOutOfOrder",
             [](Edl& e) {
               e.ranges[0].zoom = zoom_of({zoom_key(0, 1), zoom_key(1, 1.2), zoom_key(0.5, 1.3)});
             },
             "ช่วงที่ 1: เวลาของจุดซูมไม่ถูกต้อง"},
        Case{"RangeZoomKeyJustPastEnd",
             [](Edl& e) { e.ranges[0].zoom = zoom_of({zoom_key(2.05, 1.2)}); }, ""},
        Case{"RangeZoomKeyJustPastEndOffGrid",
             [](Edl& e) {
               // Key times count from the start of the range, here 2 s long, so 2.05 is 0.05 s
               // past its end and is still allowed. The subtraction 4.02 − 2.02 need not give
               // exactly 2, so comparing without rounding could refuse this key.
               e.ranges[0].start = 2.02;
               e.ranges[0].end = 4.02;
               e.ranges[0].zoom = zoom_of({zoom_key(2.05, 1.2)});
             },
             ""},
        Case{"RangeZoomKeyPastEnd",
             [](Edl& e) { e.ranges[0].zoom = zoom_of({zoom_key(2.1, 1.2)}); },
             "ช่วงที่ 1: เวลาของจุดซูมไม่ถูกต้อง"},
        Case{"RangeCrop",
             [](Edl& e) {
               e.ranges[0].crop = PxRect{0, 0, 15, 100};
             },
             "ช่วงที่ 1: ส่วนของภาพที่จะใช้ไม่ถูกต้อง"},
        Case{"RangeFrameInside",
             [](Edl& e) {
               e.ranges[0].frame = RangeFrame{"phone.png", {40, 100, 1000.4, 1800}};
             },
             ""},
        Case{"RangeFrameWider",
             [](Edl& e) {
               // The screen would end at 40 + 1040.6 = 1080.6, beyond the 1080 wide output. In the
               // case before it ends at 1040.4 across and 1900 of 1920 down, so it fits.
               e.ranges[0].frame = RangeFrame{"phone.png", {40, 100, 1040.6, 1800}};
             },
             "ช่วงที่ 1: กรอบภาพไม่ถูกต้อง (จอต้องอยู่ในวิดีโอ)"},
        Case{"RangeFrameBlankImage",
             [](Edl& e) {
               e.ranges[0].frame = RangeFrame{" ", {0, 0, 100, 100}};
             },
             "ช่วงที่ 1: กรอบภาพไม่ถูกต้อง (จอต้องอยู่ในวิดีโอ)"},
        Case{"OutputSmallest",
             [](Edl& e) {
               e.output.width = 16;
               e.output.height = 16;
             },
             ""},
        Case{"OutputLargest",
             [](Edl& e) {
               // A width of 7680 is still accepted. The next case uses 7682 and not 7681, so that
               // it breaks the size rule without also breaking the one on even numbers.
               e.output.width = 7680;
               e.output.height = 4320;
             },
             ""},
        Case{"OutputTooWide", [](Edl& e) { e.output.width = 7682; }, "ขนาดวิดีโอไม่ถูกต้อง"},
        Case{"OutputOdd", [](Edl& e) { e.output.height = 1081; },
             "ความกว้างและความสูงของวิดีโอต้องเป็นเลขคู่"},
        Case{"Fps120", [](Edl& e) { e.output.fps = 120; }, ""},
        Case{"Fps120_5", [](Edl& e) { e.output.fps = 120.5; }, "เฟรมเรตต้องอยู่ระหว่าง 1–120"},
        Case{"FpsHalf", [](Edl& e) { e.output.fps = 0.5; }, "เฟรมเรตต้องอยู่ระหว่าง 1–120"},
        Case{"GradeKnown", [](Edl& e) { e.output.grade = "warm_cinematic"; }, ""},
        Case{"GradeEmpty", [](Edl& e) { e.output.grade = ""; }, ""},
        Case{"GradeCapital", [](Edl& e) { e.output.grade = "Warm"; }, "ไม่รู้จักโทนสี Warm"},
        Case{"ColorChecked",
             [](Edl& e) {
               e.output.color = ColorAdjust{};
               // Sharpness has no negative side: −1 is refused here, while a temperature of −100
               // passes in ValidateColorAdjust. Both share the message that speaks of −100 to 100.
               e.output.color->sharpness = -1;
             },
             "ค่าสีของคลิปต้องอยู่ระหว่าง −100 ถึง 100"},
        Case{"FadeMs", [](Edl& e) { e.audio.fade_ms = 1001; },
             "ระยะ fade เสียงต้องอยู่ระหว่าง 0–1000 ms"}),
    [](const ::testing::TestParamInfo<Case>& case_info) {
      // Names each test after its case; otherwise GoogleTest would number them. A dot is not
      // allowed in such a name, hence Fps120_5 for 120.5.
      return std::string(case_info.param.name);
    });

// A layer must start before the cut ends, but its end is not held to the cut: a start of 5 is
// refused, while 4.999 passes although that layer would run until 5.999.
INSTANTIATE_TEST_SUITE_P(
    Overlays, ValidateEdl,
    ::testing::Values(
        Case{"NoFile", [](Edl& e) { e.overlays = {overlay(OverlayKind::caption, "")}; },
             "overlay ที่ 1 ไม่มีไฟล์"},
        Case{"ZeroDuration",
             [](Edl& e) { e.overlays = {overlay(OverlayKind::caption, "c.png", 1, 0)}; },
             "overlay ที่ 1 มีเวลาไม่ถูกต้อง"},
        Case{"StartsAtEnd",
             [](Edl& e) { e.overlays = {overlay(OverlayKind::caption, "c.png", 5, 1)}; },
             "overlay ที่ 1 เริ่มหลังจากวิดีโอจบแล้ว"},
        Case{"StartsJustBeforeEnd",
             [](Edl& e) { e.overlays = {overlay(OverlayKind::caption, "c.png", 4.999, 1)}; }, ""},
        Case{"ZeroWidth",
             [](Edl& e) {
               // The first layer is valid and the second is not, which shows that the number in
               // the message counts from 1 and points at the faulty layer.
               e.overlays = {overlay(OverlayKind::caption, "c.png"),
                             overlay(OverlayKind::caption, "c.png")};
               e.overlays[1].w = 0u;
             },
             "overlay ที่ 2 มีขนาดเป็นศูนย์"},
        Case{"Zoom",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::broll, "b.mp4")};
               e.overlays[0].zoom = 2.1;
             },
             "overlay ที่ 1 ซูมได้ระหว่าง 1.0–2.0 เท่า"},
        Case{"FileStartNegative",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::broll, "b.mp4")};
               e.overlays[0].file_start = -1;
             },
             "overlay ที่ 1 มีจุดเริ่มในไฟล์ไม่ถูกต้อง"},
        Case{"FileStartNotBroll",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::caption, "c.png")};
               // The value is fine in itself, so the kind of layer is what gets refused.
               e.overlays[0].file_start = 1;
             },
             "overlay ที่ 1: จุดเริ่มในไฟล์ใช้ได้กับ B-roll เท่านั้น"},
        Case{"BubbleOnCaption",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::caption, "c.png")};
               e.overlays[0].bubble = FaceBubble{};
               // A size of 0.3 lies within the allowed 0.2–0.5, which leaves the caption kind as
               // the only thing wrong.
               e.overlays[0].bubble->size = 0.3;
             },
             "overlay ที่ 1: หน้าคนในวงกลมใช้ได้กับ B-roll เต็มจอเท่านั้น"},
        Case{"BubbleSize",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::broll, "b.mp4")};
               e.overlays[0].bubble = FaceBubble{};
               e.overlays[0].bubble->size = 0.6;
             },
             "overlay ที่ 1: ขนาดวงกลมต้องอยู่ระหว่าง 0.2–0.5"},
        Case{"BubbleFocus",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::broll, "b.mp4")};
               e.overlays[0].bubble = FaceBubble{};
               e.overlays[0].bubble->focus = Focus{1.2, 0.5};
             },
             "overlay ที่ 1: จุดหน้าคนต้องอยู่ในภาพ (0–1)"},
        Case{"SpeedOnImage",
             [](Edl& e) {
               // The capital extension still counts as a picture, so letter case must be ignored
               // when telling pictures from videos.
               e.overlays = {overlay(OverlayKind::broll, "b.JPG")};
               e.overlays[0].speed = OverlaySpeed::fast;
             },
             "overlay ที่ 1: เร่ง-ชะลอใช้ได้กับ B-roll ที่เป็นวิดีโอเท่านั้น"},
        Case{"HookNotImage", [](Edl& e) { e.overlays = {overlay(OverlayKind::hook, "h.mp4")}; },
             "overlay ที่ 1: Hook ต้องเป็นไฟล์รูป"},
        Case{"LogoNotImage", [](Edl& e) { e.overlays = {overlay(OverlayKind::logo, "l.gif")}; },
             "overlay ที่ 1: โลโก้ต้องเป็นไฟล์รูป .png หรือ .jpg"},
        Case{"KeywordNotImage",
             [](Edl& e) { e.overlays = {overlay(OverlayKind::keyword, "k.mov")}; },
             "overlay ที่ 1: คำเด่นต้องเป็นไฟล์รูป"},
        Case{"MatteNotBroll",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::caption, "c.png")};
               e.overlays[0].matte_of = MatteRef{"s1", 0, 1};
             },
             "overlay ที่ 1: ตัดพื้นหลังผู้พูดใช้ได้กับ B-roll เท่านั้น"},
        Case{"MattePlaced",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::broll, "b.mp4")};
               e.overlays[0].matte_of = MatteRef{"s1", 0, 1};
               // Zero is a position like any other: the rule asks whether x is set, not whether it
               // differs from 0.
               e.overlays[0].x = 0;
             },
             "overlay ที่ 1: B-roll แบบผู้พูดอยู่หน้าต้องเต็มจอ (ไม่ต้องใส่ x/y/w/h)"},
        Case{"MatteUnknownSource",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::broll, "b.mp4")};
               e.overlays[0].matte_of = MatteRef{"s7", 0, 1};
             },
             "overlay ที่ 1 อ้างถึงไฟล์ s7 ที่ไม่มีในรายการ"},
        Case{"MatteShortSpan",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::broll, "b.mp4")};
               // The span is 50 ms, which also differs from the 1 s layer by far more than is
               // tolerated. The message is the one about the span, so that is checked before the
               // two lengths are compared.
               e.overlays[0].matte_of = MatteRef{"s1", 1, 1.05};
             },
             "overlay ที่ 1 มีช่วงเวลาผู้พูดไม่ถูกต้อง"},
        Case{"MatteShortestSpanOffGrid",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::broll, "b.mp4", 1, 0.1)};
               // A span of 0.1 s is long enough, but in doubles 0.12 − 0.02 falls just below 0.1.
               // A plain comparison would refuse it, so the length has to be rounded first.
               e.overlays[0].matte_of = MatteRef{"s1", 0.02, 0.12};
             },
             ""},
        Case{"MatteLengthAtLimitOffGrid",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::broll, "b.mp4", 1, 1)};
               // The span is 1.25 s against a 1 s layer, exactly the 0.25 s of difference that is
               // tolerated. In doubles 2.2 − 0.95 comes out just above 1.25, so this too passes
               // only with rounding.
               e.overlays[0].matte_of = MatteRef{"s1", 0.95, 2.2};
             },
             ""},
        Case{"MatteLengthDiffers",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::broll, "b.mp4", 1, 1)};
               // The message asks for equal lengths, but a small difference is let through. Here
               // 1.3 s against 1 s is 0.3 s apart, which is over the tolerated 0.25 s.
               e.overlays[0].matte_of = MatteRef{"s1", 0, 1.3};
             },
             "overlay ที่ 1: ความยาวช่วงผู้พูดต้องเท่ากับความยาว B-roll"},
        Case{"MatteLengthClose",
             [](Edl& e) {
               e.overlays = {overlay(OverlayKind::broll, "b.mp4", 1, 1)};
               e.overlays[0].matte_of = MatteRef{"s1", 0, 1.25};
             },
             ""}),
    [](const ::testing::TestParamInfo<Case>& case_info) {
      return std::string(case_info.param.name);
    });

// Bumpers, dub, music, sound effects, transitions, freezes, voice effects and voice lines.
INSTANTIATE_TEST_SUITE_P(
    Extras, ValidateEdl,
    ::testing::Values(
        Case{"IntroNoFile",
             [](Edl& e) {
               // A path of white space counts as no file. The same holds for the source path with
               // an ideographic space and the voice line whose path is a tab.
               e.intro = Bumper{" ", 2.0};
             },
             "Intro ไม่มีไฟล์"},
        Case{"OutroDuration",
             [](Edl& e) {
               e.outro = Bumper{"o.mp4", 0.1};
             },
             "Outro มีความยาวไม่ถูกต้อง"},
        Case{"IntroCard30",
             [](Edl& e) {
               e.intro = Bumper{"card.png", 30.0};
             },
             ""},
        Case{"IntroCard31",
             [](Edl& e) {
               e.intro = Bumper{"card.png", 31.0};
             },
             "Intro แบบการ์ดยาวได้ไม่เกิน 30 วินาที"},
        Case{"IntroImageNoDuration",
             [](Edl& e) {
               // Only a picture needs a stated length: the same missing duration passes for i.mp4
               // in the next case.
               e.intro = Bumper{"card.png", std::nullopt};
             },
             "Intro เป็นรูปภาพ ต้องระบุความยาว"},
        Case{"IntroVideoNoDuration",
             [](Edl& e) {
               e.intro = Bumper{"i.mp4", std::nullopt};
             },
             ""},
        Case{"DubNoFile",
             [](Edl& e) {
               e.dub = Dub{"", 0};
             },
             "เสียงพากย์ไม่มีไฟล์"},
        Case{"DubGain",
             [](Edl& e) {
               e.dub = Dub{"d.wav", 1.1};
             },
             "ระดับเสียงต้นฉบับใต้เสียงพากย์ต้องอยู่ระหว่าง 0–100%"},
        Case{"MusicNoFile",
             [](Edl& e) {
               e.music = Music{};
               e.music->gain = 1;
             },
             "เพลงประกอบไม่มีไฟล์"},
        Case{"MusicDuckGain",
             [](Edl& e) {
               e.music = Music{};
               e.music->file = "m.mp3";
               e.music->gain = 1;
               // The ducked level has the same 0–200% range and message as the gain. The gain is
               // valid here, so 2.5 is what gets refused.
               e.music->duck_gain = 2.5;
             },
             "ระดับเสียงเพลงต้องอยู่ระหว่าง 0–200%"},
        Case{"MusicFade",
             [](Edl& e) {
               e.music = Music{};
               e.music->file = "m.mp3";
               e.music->fade_out_ms = 10001;
             },
             "ระยะ fade ของเพลงต้องอยู่ระหว่าง 0–10 วินาที"},
        Case{"MusicSpeechCount",
             [](Edl& e) {
               e.music = Music{};
               e.music->file = "m.mp3";
               e.music->speech.resize(10001);
             },
             "ช่วงเสียงพูดมากเกินไป"},
        Case{"MusicSpeechBackwards",
             [](Edl& e) {
               e.music = Music{};
               e.music->file = "m.mp3";
               e.music->speech = {TimeSpan{2, 1}};
             },
             "ช่วงเสียงพูดของเพลงมีเวลาไม่ถูกต้อง"},
        Case{"MusicSpeechPastCut",
             [](Edl& e) {
               e.music = Music{};
               e.music->file = "m.mp3";
               // Speech spans must run forwards but are not held to the cut: 40–50 s passes on a 5
               // s cut, unlike a sound effect or voice line placed outside it.
               e.music->speech = {TimeSpan{40, 50}};
             },
             ""},
        Case{"SfxEntries", [](Edl& e) { e.sfx.resize(65, sfx_at({1})); },
             "เสียงประกอบหลายแบบเกินไปในคลิปเดียว"},
        Case{"SfxBlankFile",
             [](Edl& e) {
               e.sfx = {sfx_at({1})};
               // A file that is set but blank is refused even though the sound is pop and needs
               // none. Leaving the field unset is the way to say there is no file.
               e.sfx[0].file = "  ";
             },
             "ไฟล์เสียงประกอบว่างเปล่า"},
        Case{"SfxFileSoundWithoutFile",
             [](Edl& e) {
               e.sfx = {sfx_at({1})};
               e.sfx[0].sound = SfxSound::file;
             },
             "เสียงประกอบจากไฟล์ต้องระบุไฟล์"},
        Case{"SfxGains",
             [](Edl& e) {
               e.sfx = {sfx_at({1, 2})};
               // There is one gain for each of the two times, so the count is right and the
               // refusal comes from 2.1, the second value. Each entry is checked, not just the
               // first.
               e.sfx[0].gains = std::vector<double>{1, 2.1};
             },
             "ความดังเสียงประกอบต้องอยู่ระหว่าง 0–200%"},
        Case{"SfxGainsCount",
             [](Edl& e) {
               e.sfx = {sfx_at({1, 2})};
               // The gains run parallel to the times, so two times with a single gain are refused
               // instead of the last gain being repeated.
               e.sfx[0].gains = std::vector<double>{1};
             },
             "ความดังรายจุดของเสียงประกอบไม่ครบทุกจุด"},
        Case{"SfxMaxSec",
             [](Edl& e) {
               e.sfx = {sfx_at({1})};
               e.sfx[0].max_sec = 16;
             },
             "ความยาวเสียงประกอบต้องอยู่ระหว่าง 0.1–15 วินาที"},
        Case{"SfxTimes", [](Edl& e) { e.sfx = {sfx_at(std::vector<double>(1001, 1.0))}; },
             "เสียงประกอบมากเกินไป"},
        Case{"SfxAtCutLength", [](Edl& e) { e.sfx = {sfx_at({5})}; }, "เวลาของเสียงประกอบอยู่นอกคลิป"},
        Case{"SfxAtZero", [](Edl& e) { e.sfx = {sfx_at({0})}; }, ""},
        Case{"TransitionCount", [](Edl& e) { e.transitions.resize(65, transition_at(1)); },
             "ทรานสิชันมากเกินไป (สูงสุด 64 จุด)"},
        Case{"TransitionAtZero", [](Edl& e) { e.transitions = {transition_at(0)}; },
             "เวลาของทรานสิชันอยู่นอกคลิป"},
        Case{"TransitionsFarEnough",
             [](Edl& e) {
               // A gap of exactly 0.4 s is enough, but 1.4 − 1.0 in doubles falls just below 0.4,
               // so the comparison must allow for that. The later transition is listed first, and
               // the list need not be in time order.
               e.transitions = {transition_at(1.4), transition_at(1.0)};
             },
             ""},
        Case{"TransitionsTooClose",
             [](Edl& e) {
               // The pair that is too close, 1 and 1.3, is not adjacent in the list. Comparing
               // neighbours finds it only once the times are sorted.
               e.transitions = {transition_at(1.3), transition_at(3), transition_at(1)};
             },
             "ทรานสิชันสองจุดใกล้กันเกินไป (ต้องห่างกันอย่างน้อย 0.4 วินาที)"},
        Case{"FreezeCount", [](Edl& e) { e.freezes.resize(17, freeze_at(0, 0.3)); },
             "จุดหยุดภาพมากเกินไป (สูงสุด 16 จุด)"},
        Case{"FreezeEndsJustPastCut", [](Edl& e) { e.freezes = {freeze_at(4.0005, 1)}; }, ""},
        Case{"FreezePastCut", [](Edl& e) { e.freezes = {freeze_at(4.5, 1)}; }, "จุดหยุดภาพอยู่นอกคลิป"},
        Case{"Freeze3s", [](Edl& e) { e.freezes = {freeze_at(1, 3)}; }, ""},
        Case{"Freeze3_01s", [](Edl& e) { e.freezes = {freeze_at(1, 3.01)}; },
             "หยุดภาพได้ 0.3–3 วินาที"},
        Case{"FreezeImageNotPicture",
             [](Edl& e) {
               e.freezes = {freeze_at(1, 1)};
               e.freezes[0].image = "callout.txt";
             },
             "ข้อความบนจุดหยุดภาพต้องเป็นไฟล์รูป"},
        Case{"FreezeFocus",
             [](Edl& e) {
               e.freezes = {freeze_at(1, 1)};
               e.freezes[0].focus = Focus{0.5, -0.1};
             },
             "จุดที่ลูกศรชี้อยู่นอกภาพ"},
        Case{"FreezesTouching",
             [](Edl& e) {
               // The freeze listed second covers 1–2 s and the other starts at 2.0005, so they
               // follow each other without overlapping, whatever their order in the list.
               e.freezes = {freeze_at(2.0005, 0.5), freeze_at(1, 1)};
             },
             ""},
        Case{"FreezesOverlap",
             [](Edl& e) {
               // The first freeze ends at 2 s and the second starts at 1.998. An overlap of 2 ms
               // is enough to be refused.
               e.freezes = {freeze_at(1, 1), freeze_at(1.998, 0.5)};
             },
             "จุดหยุดภาพสองจุดซ้อนกัน"},
        Case{"VoiceFxCount", [](Edl& e) { e.voice_fx.resize(33, voice_fx(0, 1)); },
             "เอฟเฟกต์เสียงพูดมากเกินไป (สูงสุด 32 ช่วง)"},
        Case{"VoiceFxStartAtCut", [](Edl& e) { e.voice_fx = {voice_fx(5, 5.04)}; },
             "ช่วงเอฟเฟกต์เสียงพูดอยู่นอกคลิป"},
        Case{"VoiceFxEndJustPast", [](Edl& e) { e.voice_fx = {voice_fx(4, 5.04)}; }, ""},
        Case{"VoiceFxEndPast", [](Edl& e) { e.voice_fx = {voice_fx(4, 5.06)}; },
             "ช่วงเอฟเฟกต์เสียงพูดอยู่นอกคลิป"},
        Case{"VoiceFxShort", [](Edl& e) { e.voice_fx = {voice_fx(1, 1.05)}; },
             "ช่วงเอฟเฟกต์เสียงพูดต้องยาว 0.1–60 วินาที"},
        Case{"VoiceFxOverlap",
             [](Edl& e) {
               // In time order these are 1–2.1 and 2–3, which share 0.1 s. The later one is listed
               // first, so the check cannot rely on the list being sorted.
               e.voice_fx = {voice_fx(2, 3), voice_fx(1, 2.1)};
             },
             "ช่วงเอฟเฟกต์เสียงพูดซ้อนกัน"},
        Case{"VoiceLines",
             [](Edl& e) {
               e.voice.resize(501, VoiceClip{"v.wav", 1, 1});
             },
             "เสียงพากย์มากเกินไป (สูงสุด 500 บรรทัด)"},
        Case{
            "VoiceLine3Blank",
            [](Edl& e) {
              // Two valid lines come first, so the message must carry the position of the faulty
              // line, counted from 1.
              e.voice = {VoiceClip{"a.wav", 1, 1}, VoiceClip{"b.wav", 2, 1}, VoiceClip{"\t", 3, 1}};
            },
            "เสียงพากย์บรรทัดที่ 3 ไม่มีไฟล์"},
        Case{"VoiceLineOutside",
             [](Edl& e) {
               // A line that starts exactly at the end of the cut is already outside it.
               e.voice = {VoiceClip{"a.wav", 5, 1}};
             },
             "เสียงพากย์บรรทัดที่ 1 อยู่นอกคลิป"},
        Case{"VoiceLineGain",
             [](Edl& e) {
               e.voice = {VoiceClip{"a.wav", 1, 2.5}};
             },
             "ความดังเสียงพากย์บรรทัดที่ 1 ต้องอยู่ระหว่าง 0–200%"}),
    [](const ::testing::TestParamInfo<Case>& case_info) {
      return std::string(case_info.param.name);
    });

// Called directly, the rule takes the range's length as its second argument and returns the bare
// message. The words naming the range are put in front when a whole list is validated.
TEST(ValidateRangeZoom, KeysFactorsAndCentres) {
  // Each key is valid alone, and repeated times are allowed, so the number of keys is the only
  // thing wrong.
  std::vector<ZoomKey> many(33, zoom_key(0, 1));
  EXPECT_EQ(validate_range_zoom(zoom_of(many), 2), "จุดซูมต้องมี 1–32 จุด");
  EXPECT_EQ(validate_range_zoom(RangeZoom{}, 2), "จุดซูมต้องมี 1–32 จุด");
  // With a length of 2 s, 2.04 lies within the 0.05 s of room after the end and 2.06 does not.
  // There is no such room before the start, as −0.1 shows.
  EXPECT_EQ(validate_range_zoom(zoom_of({zoom_key(2.04, 1)}), 2), std::nullopt);
  EXPECT_EQ(validate_range_zoom(zoom_of({zoom_key(2.06, 1)}), 2), "เวลาของจุดซูมไม่ถูกต้อง");
  EXPECT_EQ(validate_range_zoom(zoom_of({zoom_key(-0.1, 1)}), 2), "เวลาของจุดซูมไม่ถูกต้อง");
  EXPECT_EQ(validate_range_zoom(zoom_of({zoom_key(0, 1), zoom_key(1, 2.5)}), 2), std::nullopt);
  EXPECT_EQ(validate_range_zoom(zoom_of({zoom_key(0, 2.51)}), 2), "ซูมได้ระหว่าง 1.0–2.5 เท่า");
  // A bad factor on the first key is found before a bad time on the second.
  EXPECT_EQ(validate_range_zoom(zoom_of({zoom_key(0, 3), zoom_key(9, 1)}), 2),
            "ซูมได้ระหว่าง 1.0–2.5 เท่า");
  auto centred = zoom_of({zoom_key(0, 1.2), zoom_key(1, 1.3)});
  centred.keys[1].x = 1.5;
  EXPECT_EQ(validate_range_zoom(centred, 2), "จุดกึ่งกลางการซูมต้องอยู่ในภาพ (0–1)");
  // Puts the key's centre back on the edge of the picture, which is allowed, so that the next
  // refusal can only come from the centre of the zoom as a whole.
  centred.keys[1].x = 1;
  centred.y = kNaN;
  EXPECT_EQ(validate_range_zoom(centred, 2), "จุดกึ่งกลางการซูมต้องอยู่ในภาพ (0–1)");
}

// One value is changed step by step, and each fault is put right before the next is made. Leaving
// one in place could hide the message the following step expects.
TEST(ValidateColorAdjust, RulesInOrder) {
  ColorAdjust color;
  color.temperature = -100;
  EXPECT_EQ(validate_color_adjust(color), std::nullopt);
  color.brightness = kNaN;
  EXPECT_EQ(validate_color_adjust(color), "ค่าสีของคลิปต้องอยู่ระหว่าง −100 ถึง 100");
  color.brightness = 0;
  color.strength = 101;
  EXPECT_EQ(validate_color_adjust(color), "ความแรงของโทนสีต้องอยู่ระหว่าง 0 ถึง 100");
  color.strength = 50;
  color.look = "Glow";
  EXPECT_EQ(validate_color_adjust(color), "ไม่รู้จักโทนสี Glow");
  color.look = "teal_orange";
  // The capital extension is accepted, so letter case does not count. The name below fails because
  // only its last extension matters, and that is .txt.
  color.lut_file = "/looks/Film.CUBE";
  EXPECT_EQ(validate_color_adjust(color), std::nullopt);
  color.lut_file = "film.cube.txt";
  EXPECT_EQ(validate_color_adjust(color), "ไฟล์สีต้องเป็น .cube");
}

TEST(ValidateOverlayBubble, PrefixCarriesTheNumber) {
  auto layer = overlay(OverlayKind::broll, "b.mp4");
  layer.bubble = FaceBubble{};
  // Setting just a width means the B-roll no longer fills the frame, which is enough to refuse the
  // bubble. It has to be reset before the speed can be tested.
  layer.w = 100u;
  EXPECT_EQ(validate_overlay_bubble(layer, 7), "overlay ที่ 7: หน้าคนในวงกลมใช้ได้กับ B-roll เต็มจอเท่านั้น");
  layer.w.reset();
  layer.speed = OverlaySpeed::slow;
  EXPECT_EQ(validate_overlay_bubble(layer, 7), std::nullopt);
  // A .webp file counts as a picture, so the speed that passed for b.mp4 is now refused. The 7
  // appears in the message as given, with nothing added to it.
  layer.file = "b.webp";
  EXPECT_EQ(validate_overlay_bubble(layer, 7), "overlay ที่ 7: เร่ง-ชะลอใช้ได้กับ B-roll ที่เป็นวิดีโอเท่านั้น");
}

}  // namespace
}  // namespace zorvik::edl
