/*
 * Pins the rules a recording script passes before anything runs, and the helpers that prepare a
 * browser session. JSON is first decoded, which checks shape and types and words its refusals by
 * path; the decoded steps are then validated for meaning, with refusals that give the step's
 * number. Keeping the two stages apart matters: an empty step list decodes but does not validate.
 * Further tests cover which addresses belong to a site, generated ids and the emulated user agent.
 * Messages are compared exactly, so changing their wording breaks these tests.
 */
#include "screenrec/layout.hpp"
#include "screenrec/page_session.hpp"
#include "screenrec/script.hpp"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace zorvik::screenrec {
namespace {

// `count` Thai letters: three bytes each, one character each.
std::string thai(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "ก";
  }
  return text;
}

// Decodes a step that must be accepted. On a refusal it records the failure and returns an empty
// Step, so the caller goes on; ASSERT_TRUE is not possible here because it needs a function
// returning void.
Step step_of(const std::string& json) {
  auto step = decode_step(nlohmann::json::parse(json));
  // error() is read only if the check fails, because gtest evaluates the streamed text on that
  // branch alone.
  EXPECT_TRUE(step) << json << ": " << step.error();
  return step ? *step : Step{};
}

// The mirror of step_of(): an unexpected success is recorded and yields an empty text, which then
// matches none of the refusals.
std::string refusal_of(const std::string& json) {
  auto step = decode_step(nlohmann::json::parse(json));
  EXPECT_FALSE(step) << json;
  return step ? std::string() : step.error();
}

TEST(StepRecords, DecodeTheKindsAndTheirMembers) {
  // The unknown member is ignored for none, whereas a click refuses one, as the next test shows.
  const Step none = step_of(R"({"action":{"type":"none","extra":1}})");
  EXPECT_FALSE(none.id);
  EXPECT_EQ(none.say, "");
  EXPECT_FALSE(none.highlight);
  EXPECT_EQ(none.action.kind, ActionKind::none);

  // The type comes second here, so decoding cannot rely on the order of the members.
  const Step scroll = step_of(R"({"action":{"dy":-600,"type":"scroll"}})");
  EXPECT_EQ(scroll.action.dy, -600);
  EXPECT_FALSE(scroll.action.target);
  // For ms a null reads as absent; for say it is refused.
  EXPECT_FALSE(step_of(R"({"action":{"type":"wait","ms":null}})").action.ms);

  const Step marked =
      step_of(R"({"id":"s1","say":"กด","action":{"type":"click","target":{"text":"Save"}},)"
              R"("highlight":{"role":"button","name":"Go"},"durationMs":5,"padMs":6})");
  EXPECT_EQ(marked.id, "s1");
  ASSERT_TRUE(marked.highlight);
  EXPECT_EQ(std::get<Target>(*marked.highlight).name, "Go");
  EXPECT_EQ(marked.duration_ms, 5U);
  // A highlight is either a flag or a target, and null is accepted too. The loop needs no check of
  // its own because step_of() makes it.
  for (const char* highlight : {"true", "false", "null"}) {
    step_of(std::string(R"({"action":{"type":"none"},"highlight":)") + highlight + "}");
  }
}

TEST(StepRecords, RefuseWithTheReadersWording) {
  struct Case {
    const char* json;
    const char* refusal;
  };
  // Refusals inside a member start with the path to it, such as action.target.nth. The nth in that
  // row is 2^32, one more than an unsigned 32-bit number can hold. A bad highlight reports only
  // that no form matched, not which member was wrong.
  const Case cases[] = {
      {R"({"say":"x"})", "missing field `action`"},
      {R"({"action":{"type":"click","target":{"text":"a"},"value":"v"}})",
       "action: unknown field `value`, expected `target`"},
      {R"({"action":{"type":"Click"}})",
       "action.type: unknown variant `Click`, expected one of `none`, `click`, `fill`, `press`, "
       "`scroll`, `navigate`, `wait`"},
      {R"({"action":{"target":{"text":"a"}}})", "action: missing field `type`"},
      {R"({"action":{"type":"scroll","dy":1.5}})",
       "action.dy: invalid type: floating point `1.5`, expected i32"},
      {R"({"action":{"type":"none"},"highlight":"x"})",
       "highlight: data did not match any variant of untagged enum Highlight"},
      {R"({"action":{"type":"none"},"highlight":{"label":"x"}})",
       "highlight: data did not match any variant of untagged enum Highlight"},
      {R"({"action":{"type":"click","target":{"text":"a","nth":4294967296}}})",
       "action.target.nth: invalid value: integer `4294967296`, expected u32"},
      {R"({"say":null,"action":{"type":"none"}})", "say: invalid type: null, expected a string"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(refusal_of(test.json), test.refusal) << test.json;
  }
}

TEST(RecordRequest, DefaultsOptionalMembersAndRefusesWrongTypes) {
  // Decoding lets an unknown member, a null fps and an empty step list through; the empty list is
  // refused later by validate_steps().
  const auto bare = decode_record_params(nlohmann::json::parse(
      R"({"profile":"main","url":"https://a.example/","steps":[],"other":1,"fps":null})"));
  ASSERT_TRUE(bare) << bare.error();
  EXPECT_EQ(bare->layout, LayoutKind::desktop);
  EXPECT_EQ(bare->mode, RecordMode::rehearsal);
  EXPECT_TRUE(bare->extra_origins.empty());
  EXPECT_TRUE(bare->steps.empty());
  EXPECT_FALSE(bare->fps);
  EXPECT_FALSE(bare->confirm_host);

  // The address "u" is no usable link and still decodes, since this stage looks at types and not
  // at what an address means.
  const auto full = decode_record_params(nlohmann::json::parse(
      R"({"profile":"p","url":"u","layout":"mobile","mode":"real","confirmHost":"h",)"
      R"("steps":[{"say":"x","action":{"type":"none"}}],"extraOrigins":["https://b.example"],)"
      R"("fps":24,"bgFrom":"#000000","bgTo":"#ffffff"})"));
  ASSERT_TRUE(full) << full.error();
  EXPECT_EQ(full->layout, LayoutKind::mobile);
  EXPECT_EQ(full->mode, RecordMode::real);
  EXPECT_EQ(full->steps.size(), 1U);
  EXPECT_EQ(full->fps, 24U);
  EXPECT_EQ(full->bg_to, "#ffffff");

  // The rates 2.5, -1 and 2^32 each fall outside an unsigned 32-bit integer. Here a null is
  // refused for layout and extraOrigins, although fps accepts it.
  for (const char* refused : {
           R"({"url":"u","steps":[]})",
           R"({"profile":"p","url":"u"})",
           R"({"profile":"p","url":"u","steps":[],"layout":null})",
           R"({"profile":"p","url":"u","steps":[],"mode":"live"})",
           R"({"profile":"p","url":"u","steps":[],"extraOrigins":null})",
           R"({"profile":"p","url":"u","steps":[],"fps":2.5})",
           R"({"profile":"p","url":"u","steps":[],"fps":-1})",
           R"({"profile":"p","url":"u","steps":[],"fps":4294967296})",
           R"({"profile":"p","url":"u","steps":[{"action":{"type":"jump"}}]})",
       }) {
    EXPECT_FALSE(decode_record_params(nlohmann::json::parse(refused))) << refused;
  }
  EXPECT_EQ(decode_record_params(nlohmann::json::parse(R"({"profile":"p","url":"u"})")).error(),
            "missing field `steps`");
}

TEST(CheckTarget, TellsTheFirstRuleItBreaks) {
  const std::string p = "ขั้นที่ 2";
  struct Case {
    Target target;
    std::optional<std::string> failure;
  };
  // Roles are matched exactly, with no trimming or change of case, and an empty role still counts
  // as given. Lengths count characters, not bytes: 200 Thai letters take 600 bytes and pass. The
  // highest nth allowed is 50.
  const Case cases[] = {
      {{.role = "button"}, "ขั้นที่ 2: ระบุบทบาทแล้ว ต้องมีชื่อด้วย"},
      {{.role = " button", .name = "Go"}, "ขั้นที่ 2: ไม่รู้จักบทบาท \" button\""},
      {{.role = "", .name = "Go"}, "ขั้นที่ 2: ไม่รู้จักบทบาท \"\""},
      {{.role = "Button", .name = "Go"}, "ขั้นที่ 2: ไม่รู้จักบทบาท \"Button\""},
      {{.text = "   "}, "ขั้นที่ 2: ต้องระบุบทบาท+ชื่อ หรือข้อความของสิ่งที่จะกด"},
      {{.role = "StaticText", .text = "x"}, std::nullopt},
      {{.name = thai(200)}, std::nullopt},
      {{.name = thai(201)}, "ขั้นที่ 2: ชื่อยาวเกิน 200 ตัวอักษร"},
      {{.text = "a", .nth = 50}, std::nullopt},
      {{.text = "a", .nth = 51}, "ขั้นที่ 2: ลำดับ (nth) มากเกินไป"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(check_target(test.target, p), test.failure);
  }
}

TEST(ValidateSteps, TheRulesInTheirOrder) {
  const auto one = [](const std::string& json) { return validate_steps({step_of(json)}); };
  EXPECT_EQ(validate_steps({}), "ยังไม่มีขั้นตอน");
  const Step none = step_of(R"({"action":{"type":"none"}})");
  EXPECT_EQ(validate_steps(std::vector<Step>(61, none)), "ขั้นตอนมากเกินไป (สูงสุด 60 ขั้น)");
  EXPECT_EQ(validate_steps(std::vector<Step>(60, none)), std::nullopt);

  Step long_say = none;
  long_say.say = thai(600);
  // 600 letters are 1,800 bytes, so the limit counts characters. Placing the step third shows that
  // the message numbers steps from 1.
  EXPECT_EQ(validate_steps({none, none, long_say}), std::nullopt);
  long_say.say += "ก";
  EXPECT_EQ(validate_steps({none, none, long_say}), "ขั้นที่ 3: คำพูดยาวเกิน 600 ตัวอักษร");

  struct Case {
    const char* json;
    std::optional<std::string> failure;
  };
  // The limits are inclusive: 120,000 ms for a duration and 15,000 ms for a wait pass, one more
  // fails. The scroll limit works on the distance in either direction and does not apply when a
  // target is given. The fill row breaks two rules, a role without a name and a long duration, and
  // reports the duration, so that check comes first. A highlight follows the same rules as a
  // target.
  const Case cases[] = {
      {R"({"action":{"type":"none"},"durationMs":120001})", "ขั้นที่ 1: ความยาวของขั้นนี้มากเกินไป"},
      {R"({"action":{"type":"none"},"durationMs":120000})", std::nullopt},
      {R"({"action":{"type":"none"},"padMs":15001})", "ขั้นที่ 1: ความยาวของขั้นนี้มากเกินไป"},
      {R"({"action":{"type":"press","key":"enter"}})",
       "ขั้นที่ 1: กดปุ่ม \"enter\" ไม่ได้ (ใช้ได้: Enter, Tab, Escape, ArrowDown, ArrowUp, "
       "ArrowLeft, ArrowRight, Space, Backspace)"},
      {R"({"action":{"type":"press","key":"Enter"}})", std::nullopt},
      {R"({"action":{"type":"scroll","dy":-10001}})", "ขั้นที่ 1: เลื่อนหน้าไกลเกินไป"},
      {R"({"action":{"type":"scroll","dy":50000,"target":{"text":"a"}}})", std::nullopt},
      {R"({"action":{"type":"navigate","url":"/pricing"}})", std::nullopt},
      {R"({"action":{"type":"navigate","url":"HTTPS://shop.example/"}})", std::nullopt},
      {R"({"action":{"type":"navigate","url":"ftp://shop.example/"}})",
       "ขั้นที่ 1: เปิดได้เฉพาะลิงก์ http/https"},
      {R"({"action":{"type":"navigate","url":"mailto:a@b.c"}})", "ขั้นที่ 1: เปิดได้เฉพาะลิงก์ http/https"},
      {R"({"action":{"type":"navigate","url":"   "}})", "ขั้นที่ 1: ลิงก์ไม่ถูกต้อง"},
      {R"({"action":{"type":"wait"}})", "ขั้นที่ 1: รอต้องระบุเวลา (ms) หรือสิ่งที่รอให้ขึ้น"},
      {R"({"action":{"type":"wait","ms":15000}})", std::nullopt},
      {R"({"action":{"type":"wait","ms":15001}})", "ขั้นที่ 1: รอนานเกิน 15 วินาที"},
      {R"({"action":{"type":"fill","target":{"role":"textbox"},"value":"x"},"durationMs":999999})",
       "ขั้นที่ 1: ความยาวของขั้นนี้มากเกินไป"},
      {R"({"action":{"type":"none"},"highlight":{"role":"link"}})", "ขั้นที่ 1: ระบุบทบาทแล้ว ต้องมีชื่อด้วย"},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(one(test.json), test.failure) << test.json;
  }
}

TEST(SiteScope, SitesSubdomainsAndExtraOrigins) {
  const auto scope =
      build_site_scope("https://WWW.Shop.Example./a",
                       {"  https://pay.partner.example/checkout  ", "ftp://files.example/",
                        "http://localhost:8080/", "not a url", "https://api.other.example:8443/x"},
                       false);
  EXPECT_EQ(scope.site, "shop.example");
  EXPECT_EQ(scope.extra_origins, (std::vector<std::string>{"https://pay.partner.example",
                                                           "https://api.other.example:8443"}));
  // Only the exact label "www" is removed; "www2" stays part of the site.
  EXPECT_EQ(build_site_scope("https://www2.shop.example/", {}, false).site, "www2.shop.example");
  struct Case {
    const char* url;
    bool allowed;
  };
  // A subdomain must end at a dot, so badshop.example does not match shop.example. An extra origin
  // matches with its port: 8443 is allowed, the default port of the same host is not. A data
  // address is outside the scope here, although decide_request() lets it proceed.
  const Case cases[] = {
      {"https://shop.example/x", true},
      {"http://www.shop.example/", true},
      {"https://a.b.shop.example/", true},
      {"https://shop.example./", true},
      {"https://badshop.example/", false},
      {"https://pay.partner.example/other", true},
      {"https://api.other.example:8443/y", true},
      {"https://api.other.example/y", false},
      {"data:text/plain,hi", false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(scope_allows(scope, test.url), test.allowed) << test.url;
  }
}

TEST(Identifiers, PrefixAndHundredNanosecondSteps) {
  const std::string id = timestamped_id("explore");
  ASSERT_TRUE(id.starts_with("explore-"));
  // The eight characters skipped are "explore-"; the rest is read as a hexadecimal number. A count
  // of nanoseconds in steps of 100 always divides by 100.
  const auto number = std::stoull(id.substr(8), nullptr, 16);
  EXPECT_EQ(number % 100, 0U);
}

TEST(UserAgent, DesktopRenamesHeadlessMobileTakesTheMajorVersion) {
  // On the desktop the browser's own text is kept and only the headless marker is removed, so an
  // ordinary agent comes back unchanged.
  EXPECT_EQ(emulated_user_agent("Mozilla/5.0 HeadlessChrome/124.0 Safari", "", false),
            "Mozilla/5.0 Chrome/124.0 Safari");
  EXPECT_EQ(emulated_user_agent("Mozilla/5.0 Chrome/124.0", "", false), "Mozilla/5.0 Chrome/124.0");
  const auto phone = [](std::string_view product) {
    return emulated_user_agent("", product, true);
  };
  EXPECT_EQ(phone("HeadlessChrome/124.0.6367.91"),
            "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) "
            "Chrome/124.0.0.0 Mobile Safari/537.36");
  // Without a number directly after the slash there is no major version to take, and 131 is used
  // in its place.
  for (const auto product : {"Chrome", "Chrome/v12.0", "Chrome/"}) {
    EXPECT_NE(phone(product).find("Chrome/131.0.0.0"), std::string::npos) << product;
  }
}

}  // namespace
}  // namespace zorvik::screenrec
