// A recording's step timeline: narration estimates, the hold of a step, the target box in video
// pixels, the steps moved onto the video and tiled, and the two files' exact text.
#include "screenrec/timeline.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

namespace zorvik::screenrec {
namespace {

// A decoding error fails the test but does not end it: the caller goes on with a default `Step`
// instead of reading an empty result.
Step decoded(const std::string& json) {
  auto step = decode_step(nlohmann::json::parse(json));
  EXPECT_TRUE(step) << step.error();
  return step ? *step : Step{};
}

// The rate is 14 letters a second, and a pause adds 120 ms. Anything that is not blank is raised
// to at least 1200 ms, while blank text gets a flat 800 ms.
TEST(StepTimeline, NarrationIsEstimatedFromTheCountedLettersAndPauses) {
  const std::string consonants = "กขฃคฅฆงจฉชซฌญฎฏฐฑฒณดตถทธนบปผ";  // 28
  // `substr` counts bytes, and each of these Thai letters takes three in UTF-8, so 14 * 3 cuts
  // after the fourteenth letter.
  const std::string half(consonants.substr(0, 14 * 3));
  const struct {
    std::string text;
    std::uint64_t ms;
  } cases[] = {
      {"", 800},
      {"   ", 800},
      {"Hi", 1200},                                               // 143 ms, raised
      {consonants, 2000},                                         // 28 letters
      {half + " " + consonants.substr(14 * 3), 2120},             // and one pause
      {"ที่นี่", 1200},                                               // two letters, four marks
      {"…", 1200},                                                // one pause
      {std::string(42, 'a'), 3000},                               // 42 / 14 s
      {std::string(35, 'a') + "," + std::string(35, 'a'), 5120},  // 5000 + 120
  };
  for (const auto& c : cases) {
    EXPECT_EQ(estimate_speech_ms(c.text), c.ms) << c.text;
  }
}

TEST(StepTimeline, AStepIsHeldForItsGivenOrEstimatedNarrationAndItsPad) {
  // A `durationMs` of 0 is a given value, not a missing one: the long narration is not estimated.
  // The pad, which is absent here, falls back to 400 ms.
  const StepPacing given = step_pacing(
      decoded(R"({"say":"ยาวมากมากมากมากมาก","durationMs":0,"action":{"type":"none"}})"));
  EXPECT_EQ(given.speech_ms, 0U);
  EXPECT_EQ(given.pad_ms, 400U);
  EXPECT_FALSE(given.estimated);
  const StepPacing estimated =
      step_pacing(decoded(R"({"say":"Hi","padMs":50,"action":{"type":"none"}})"));
  EXPECT_EQ(estimated.speech_ms, 1200U);
  EXPECT_EQ(estimated.pad_ms, 50U);
  EXPECT_TRUE(estimated.estimated);
}

// Desktop maps a CSS pixel to 1.2 video pixels, from a screen whose corner is at (192, 76). So x =
// 100 gives 192 + 120 = 312, and y = 50 gives 76 + 60 = 136.
TEST(StepTimeline, TargetBoxesAreScaledIntoTheScreenAndCutAtItsEdges) {
  const RecordLayout& desktop = record_layout(LayoutKind::desktop);
  const RectF inside = target_box(desktop, {100, 50, 200, 40});
  EXPECT_DOUBLE_EQ(inside.x, 312);
  EXPECT_DOUBLE_EQ(inside.y, 136);
  EXPECT_DOUBLE_EQ(inside.w, 240);
  EXPECT_DOUBLE_EQ(inside.h, 48);
  // 192 + 1380 * 1.2 = 1848 lies beyond the screen's right edge at 1728, so the box collapses onto
  // that edge with no width.
  const RectF right = target_box(desktop, {1380, 10, 50, 20});  // 100 px past the right edge
  EXPECT_DOUBLE_EQ(right.x, 1728);
  EXPECT_DOUBLE_EQ(right.w, 0);
  // Cut on two sides. The left edge moves from 180 to 192; the bottom one stops at 940, which
  // leaves 24 of the 48 pixels of height.
  const RectF partly = target_box(desktop, {-10, 700, 20.04, 40});
  EXPECT_DOUBLE_EQ(partly.x, 192);
  EXPECT_DOUBLE_EQ(partly.w, 12);  // 10.04 CSS pixels inside, 12.048 rounded
  EXPECT_DOUBLE_EQ(partly.h, 24);  // cut at the bottom
  // Mobile scales 640 / 390 across: one decimal.
  const RectF phone = target_box(record_layout(LayoutKind::mobile), {10, 10, 10, 10});
  // 10 * 640 / 390 is 16.41, rounded to 16.4, and the phone's screen starts at x = 220.
  EXPECT_DOUBLE_EQ(phone.x, 236.4);
  EXPECT_DOUBLE_EQ(phone.w, 16.4);
}

// Each step ends where the next one starts, and the last one ends with the video, so the recorded
// ends do not survive: step 0 ended at 3.0 but is stretched to 3.4. Starts are clamped to the
// video, which leaves step 2 empty at 8.0 and makes it the end of step 1.
TEST(StepTimeline, StepsAreMovedOntoTheVideoAndTileIt) {
  EXPECT_DOUBLE_EQ(video_duration(300, 30), 10.0);
  // 1 / 30 s, rounded to milliseconds.
  EXPECT_DOUBLE_EQ(video_duration(1, 30), 0.033);
  // Wall-clock seconds this large are about 2.4e-7 apart as doubles, so a plain subtraction would
  // not give back 3.4 closely enough for `EXPECT_DOUBLE_EQ`; the results have to be rounded.
  const double origin = 1'700'000'000.25;
  std::vector<TimelineStep> steps(3);
  steps[0].start = origin + 1.0;
  steps[0].end = origin + 3.0;
  steps[1].start = origin + 3.4;
  steps[1].end = origin + 6.0;
  steps[2].start = origin + 9.5;  // past the end of the video
  steps[2].end = origin + 9.9;
  rebase_timeline(steps, origin, 8.0);
  EXPECT_DOUBLE_EQ(steps[0].start, 1.0);
  EXPECT_DOUBLE_EQ(steps[0].end, 3.4);
  EXPECT_DOUBLE_EQ(steps[1].start, 3.4);
  EXPECT_DOUBLE_EQ(steps[1].end, 8.0);
  EXPECT_DOUBLE_EQ(steps[2].start, 8.0);
  EXPECT_DOUBLE_EQ(steps[2].end, 8.0);

  std::vector<TimelineStep> early(1);
  early[0].start = origin - 2;  // before the first frame
  early[0].end = origin + 1;
  rebase_timeline(early, origin, 10.0);
  EXPECT_DOUBLE_EQ(early[0].start, 0);
  EXPECT_DOUBLE_EQ(early[0].end, 10.0);
}

// The index counts from 0 and the message from 1. Narration of exactly 40 characters stays whole;
// the 41st brings the cut and the ellipsis.
TEST(StepTimeline, ProgressNamesTheStepAndCutsLongNarration) {
  const std::string forty(40, 'x');
  EXPECT_EQ(step_progress_message(0, 3, forty), "ขั้นที่ 1/3: " + forty);
  EXPECT_EQ(step_progress_message(2, 3, forty + "y"), "ขั้นที่ 3/3: " + forty + "…");
  std::string thai;
  for (int i = 0; i < 41; ++i) {
    thai += "ก";
  }
  // The limit counts characters, not bytes: 40 Thai letters are 120 bytes.
  EXPECT_EQ(step_progress_message(0, 1, thai), "ขั้นที่ 1/1: " + thai.substr(0, 40 * 3) + "…");
  // 10 + 78 * i / 5, so every step adds 15.6 and the last of five starts at 72.4.
  const double expected[] = {10, 25.6, 41.2, 56.8, 72.4};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(step_progress_pct(i, 5), expected[i], 1e-9);
  }
}

TEST(StepTimeline, TheFilesAreWrittenAsPrettyJsonInTheirOrder) {
  // Every field but the year has a single digit here, which shows the zero padding.
  EXPECT_EQ(utc_timestamp_at(1772694489), "2026-03-05T07:08:09Z");
  EXPECT_EQ(utc_timestamp_at(0), "1970-01-01T00:00:00Z");

  const std::vector<Step> steps = {
      decoded(R"({"say":"เลื่อน","action":{"type":"scroll"}})"),
      decoded(
          R"({"id":"s2","say":"กด","highlight":{"text":"Go","nth":1},"durationMs":900,)"
          R"("padMs":0,"action":{"type":"fill","value":"v","target":{"name":"N","role":"textbox"}}})"),
  };
  // The order is the writer's, not the input's: `action` moves ahead of `highlight`, and `role`
  // ahead of `name`. Absent members are left out, but a `padMs` of 0 was given and is written.
  EXPECT_EQ(serialize_steps(steps), R"([
  {
    "say": "เลื่อน",
    "action": {
      "type": "scroll"
    }
  },
  {
    "id": "s2",
    "say": "กด",
    "action": {
      "type": "fill",
      "target": {
        "role": "textbox",
        "name": "N"
      },
      "value": "v"
    },
    "highlight": {
      "text": "Go",
      "nth": 1
    },
    "durationMs": 900,
    "padMs": 0
  }
])");
  EXPECT_EQ(serialize_steps({}), "[]");

  // `mode` and the speech-estimate flag are not set here, so the values checked for them below are
  // the defaults.
  RecordingTimeline timeline;
  timeline.url = "http://shop.example/";
  timeline.layout = record_layout(LayoutKind::desktop);
  timeline.duration = 2.5;
  TimelineStep step;
  step.start = 0.6;
  step.end = 2.5;
  step.say = "ดู";
  step.action = ActionKind::click;
  step.speech_ms = 1200;
  step.target_css = RectF{1, 2, 3, 4};
  step.target_box = RectF{5, 6, 7, 8};
  step.url = "http://shop.example/";
  timeline.steps = {step};
  timeline.recorded_at = "2026-03-05T07:08:09Z";
  const std::string text = serialize_timeline(timeline);
  // `ordered_json` keeps the members in file order; plain `json` sorts its keys and would hide a
  // change of order.
  const auto parsed = nlohmann::ordered_json::parse(text);
  std::vector<std::string> keys;
  for (const auto& [key, value] : parsed.items()) {
    keys.push_back(key);
  }
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "url", "layout", "fps", "duration", "mode",
                                            "steps", "echoedWrites", "framesReceived",
                                            "framesDuplicated", "recordedAt"}));
  // Sizes are written as integers and rectangles as decimals. The numbers fit together: 1280 * 1.2
  // = 1536 and 720 * 1.2 = 864, and screen and chrome both end at y = 940.
  EXPECT_EQ(parsed["layout"].dump(),
            R"({"kind":"desktop","width":1920,"height":1080,"viewportW":1280,"viewportH":720,)"
            R"("dpr":1.2,"screen":{"x":192.0,"y":76.0,"w":1536.0,"h":864.0},)"
            R"("chrome":{"x":192.0,"y":36.0,"w":1536.0,"h":904.0},"radius":14.0})");
  EXPECT_EQ(parsed["mode"], "rehearsal");
  // No id: the member is left out; the first member of a step is its index.
  EXPECT_FALSE(parsed["steps"][0].contains("id"));
  EXPECT_EQ(parsed["steps"][0].begin().key(), "index");
  EXPECT_EQ(parsed["steps"][0]["action"], "click");
  EXPECT_EQ(parsed["steps"][0]["speechEstimated"], true);
  // Checked on the raw text, since parsing loses the indentation.
  EXPECT_NE(text.find("\n  \"version\": 1,\n"), std::string::npos) << text;
  // A step without a target leaves both members out instead of writing null.
  step.target_css.reset();
  step.target_box.reset();
  timeline.steps = {step};
  const auto bare = nlohmann::json::parse(serialize_timeline(timeline));
  EXPECT_FALSE(bare["steps"][0].contains("targetCss"));
  EXPECT_FALSE(bare["steps"][0].contains("targetBox"));
}

}  // namespace
}  // namespace zorvik::screenrec
