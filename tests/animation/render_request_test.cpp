/*
 * Pins down the rules a render request must meet and the numbers derived from it. One table starts
 * from a request that passes, changes it one case at a time and compares the error code and full
 * message, so the Thai wording is part of the contract. The other tests cover the frame count and
 * time limit, reading the parameters from JSON as an object or a positional list, and the text
 * checks on the scene document, whose findings also surface through the request check as
 * "invalid_animation".
 */
#include "animation/render_request.hpp"

#include "core/record.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace zorvik::animation {
namespace {

// Must pass the check unchanged: each case below edits this request, so a default that failed
// would hide which change caused a refusal.
RenderParams valid_params() {
  RenderParams params;
  params.key = "intro-01";
  params.document = "<html><body><script>window.__zorvik = {};</script></body></html>";
  params.source = "<div>scene</div>";
  params.width = 1080;
  params.height = 1920;
  params.fps = 30;
  params.duration_sec = 3;
  return params;
}

TEST(RenderRequest, RefusesEachBadValueWithItsMessage) {
  const std::string size_prefix = "ขนาดภาพไม่ถูกต้อง: ";
  // The escape takes exactly four hex digits, so this reads as an en dash followed by "30".
  const std::string duration = "ความยาวแอนิเมชันต้องอยู่ระหว่าง 0.5\u201330 วินาที";
  struct Case {
    // A plain function pointer, so the lambdas in the table cannot capture; expected text goes in
    // message instead.
    void (*change)(RenderParams&);
    // Null means the changed request must be accepted, and message is then not compared.
    const char* code;
    std::string message;
  };
  // Limits are tried from both sides: 204'800 bytes of source (200 x 1024) pass and one more
  // fails. Width 1083 lies between accepted widths, so being odd is what refuses it. NaN is listed
  // because it compares false with both duration bounds. The last document breaks two rules, and
  // both findings come back in one message joined by " · ".
  const Case cases[] = {
      {[](RenderParams& p) {
         p.width = 2160;
         p.height = 16;
       },
       nullptr,
       {}},
      {[](RenderParams& p) { p.width = 2161; }, "invalid_request", size_prefix + "2161x1920"},
      {[](RenderParams& p) { p.height = 15; }, "invalid_request", size_prefix + "1080x15"},
      {[](RenderParams& p) { p.width = 1082 + 1; }, "invalid_request", size_prefix + "1083x1920"},
      {[](RenderParams& p) { p.fps = 0; }, "invalid_request", "fps ไม่ถูกต้อง: 0"},
      {[](RenderParams& p) { p.fps = 61; }, "invalid_request", "fps ไม่ถูกต้อง: 61"},
      {[](RenderParams& p) { p.duration_sec = 30; }, nullptr, {}},
      {[](RenderParams& p) { p.duration_sec = 0.5; }, nullptr, {}},
      {[](RenderParams& p) { p.duration_sec = 30.001; }, "invalid_request", duration},
      {[](RenderParams& p) { p.duration_sec = std::nan(""); }, "invalid_request", duration},
      {[](RenderParams& p) { p.duration_sec = std::numeric_limits<double>::infinity(); },
       "invalid_request", duration},
      {[](RenderParams& p) { p.key = "abcd"; }, nullptr, {}},
      {[](RenderParams& p) { p.key = "abc"; }, "invalid_request", "รหัสแอนิเมชันไม่ถูกต้อง"},
      {[](RenderParams& p) { p.key = std::string(65, 'k'); }, "invalid_request",
       "รหัสแอนิเมชันไม่ถูกต้อง"},
      {[](RenderParams& p) { p.key = "intro_01"; }, "invalid_request", "รหัสแอนิเมชันไม่ถูกต้อง"},
      {[](RenderParams& p) { p.key = "intro.01"; }, "invalid_request", "รหัสแอนิเมชันไม่ถูกต้อง"},
      {[](RenderParams& p) { p.source = std::string(204'800, 'x'); }, nullptr, {}},
      {[](RenderParams& p) { p.source = std::string(204'801, 'x'); }, "invalid_request",
       "แอนิเมชันยาวเกินไป (200 KB)"},
      {[](RenderParams& p) { p.document = "<p>https://x</p><iframe>"; }, "invalid_animation",
       "ห้ามอ้างถึงลิงก์ภายนอก (https://) · ห้ามใช้แท็ก <iframe>"},
  };
  for (const auto& test : cases) {
    RenderParams params = valid_params();
    test.change(params);
    const auto checked = check_render_request(params);
    if (test.code == nullptr) {
      EXPECT_TRUE(checked) << params.key << " " << params.width << " " << params.duration_sec;
      continue;
    }
    // Stops the test here, since error() may only be read when the check has failed.
    ASSERT_FALSE(checked) << test.message;
    EXPECT_STREQ(checked.error().code, test.code);
    EXPECT_EQ(checked.error().message, test.message);
  }
}

TEST(RenderRequest, FrameCountAndTimeLimit) {
  EXPECT_EQ(frame_count(1, 0.5), 1u);
  EXPECT_EQ(frame_count(60, 30), 1800u);
  // 24 x 1.52 is 36.48 and gives 36, so a part frame is not rounded up, while the 0.5 frame above
  // still gives 1.
  EXPECT_EQ(frame_count(24, 1.52), 36u);
  EXPECT_DOUBLE_EQ(render_time_limit_secs(1), 45.6);
  // The values fit 45 s plus 0.6 s a frame: 1425 frames give 45 + 855 = 900, exactly the cap. 1800
  // frames would give 1125 and are held at 900.
  EXPECT_DOUBLE_EQ(render_time_limit_secs(1425), 900);
  EXPECT_DOUBLE_EQ(render_time_limit_secs(1800), 900);
}

TEST(RenderRequest, ReadsTheObjectOrTheListOfItsValues) {
  // List values are matched by position, so reordering the fields of RenderParams breaks this
  // form. The trailing force may be left out and is then false; a list that stops after the key is
  // refused.
  const auto from_list = core::record::read_value<RenderParams>(
      nlohmann::json::parse(R"(["abcd","<p>x</p>","s",64,32,24,1.5])"));
  ASSERT_TRUE(from_list);
  EXPECT_EQ(from_list->height, 32u);
  EXPECT_FALSE(from_list->force);
  const auto with_force = core::record::read_value<RenderParams>(
      nlohmann::json::parse(R"(["abcd","<p>x</p>","s",64,32,24,1.5,true])"));
  ASSERT_TRUE(with_force);
  EXPECT_TRUE(with_force->force);
  EXPECT_FALSE(core::record::read_value<RenderParams>(nlohmann::json::parse(R"(["abcd"])")));
  EXPECT_FALSE(core::record::read_value<RenderParams>(
      nlohmann::json::parse(R"({"key":"abcd","document":"d","source":"s","width":"64",)"
                            R"("height":32,"fps":24,"durationSec":1})")));
}

TEST(LintAnimationDocument, RefusesWhatWouldReachOutsideThePage) {
  struct Case {
    std::string document;
    std::vector<std::string> problems;
  };
  const Case cases[] = {
      {" \n\t\u3000", {"แอนิเมชันว่างเปล่า"}},
      {"<p>see HTTPS://example.com</p>", {"ห้ามอ้างถึงลิงก์ภายนอก (https://)"}},
      {"<p>the edge: of it</p>", {"ห้ามอ้างถึงลิงก์ภายนอก (edge:)"}},
      {"<p>chrome:</p>", {"ห้ามอ้างถึงลิงก์ภายนอก (chrome:)"}},
      {R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink"></svg>)",
       {}},
      {R"(<img src="//cdn.example/x.png">)", {"ห้ามโหลดไฟล์ภายนอก (src=\"//)"}},
      {"<style>@import 'a.css';</style>", {"ห้ามโหลดไฟล์ภายนอก (@import)"}},
      {"<LINK rel=stylesheet>", {"ห้ามใช้แท็ก <link>"}},
      {"<script>go()</script>", {}},
      {"<script data-src=\"a.js\">go()</script>", {}},
      {"<SCRIPT SRC=\"a.js\"></script>", {"ห้ามใช้ <script src> (ต้องเขียนสคริปต์ในไฟล์เดียว)"}},
      {"<script src = \"a.js\"></script>", {"ห้ามใช้ <script src> (ต้องเขียนสคริปต์ในไฟล์เดียว)"}},
      {"<script/src=\"a.js\"></script>", {"ห้ามใช้ <script src> (ต้องเขียนสคริปต์ในไฟล์เดียว)"}},
      {R"(<meta http-equiv="Content-Security-Policy" content="default-src 'none'">)", {}},
      {R"(<meta http-equiv="refresh" content="0">)", {"ห้ามใช้ <meta http-equiv> (เช่น refresh)"}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(lint_animation_document(test.document), test.problems) << test.document;
  }
  // One byte over the limit still prints as 6144 KB because the size is shown in whole KB. A
  // single finding is expected.
  const auto huge = lint_animation_document(std::string(kMaxDocumentBytes + 1, 'a'));
  ASSERT_EQ(huge.size(), 1u);
  EXPECT_EQ(huge[0], "แอนิเมชันใหญ่เกินไป (6144 KB, ไม่เกิน 6144 KB)");
}

}  // namespace
}  // namespace zorvik::animation
