// The AI error kinds, their codes and Thai messages, the JSON form, and how transport failures
// of real HTTP exchanges are classified.
#include "aicore/ai_error.hpp"

#include "core/http.hpp"
#include "core/http_test_routing.hpp"
#include "fakes/fake_https_server.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::aicore {
namespace {

using Type = AiErrorKind::Type;
using namespace std::chrono_literals;

TEST(AiErrorMessages, EveryKindHasItsCodeAndMessage) {
  // Both provider errors, 503 and 500, share one message, while an http_error shows its status. A
  // cli_error has one wording without a text and another that ends with it. An invalid_request
  // shows its carried text alone, and an internal error puts a fixed beginning before it.
  const struct {
    AiErrorKind kind;
    const char* code;
    std::string message;
  } cases[] = {
      {AiErrorKind::of(Type::no_key), "no_key", "ยังไม่ได้บันทึก key ของ Gemini"},
      {AiErrorKind::of(Type::unauthorized), "unauthorized",
       "key ของ Gemini ไม่ถูกต้องหรือถูกยกเลิกแล้ว ตรวจว่าคัดลอกมาครบทั้งตัว"},
      {AiErrorKind::of(Type::missing_permission), "missing_permission",
       "key ของ Gemini ใช้ได้ แต่ถูกจำกัดสิทธิ์ ตรวจว่าเปิดสิทธิ์ที่จำเป็นไว้ในหน้าตั้งค่า key ของ Gemini"},
      {AiErrorKind::of(Type::forbidden), "forbidden",
       "key นี้ไม่มีสิทธิ์ใช้บริการนี้ของ Gemini ตรวจสิทธิ์ของ key ในหน้าบัญชีของ Gemini"},
      {AiErrorKind::of(Type::rate_limited), "rate_limited",
       "Gemini แจ้งว่าใช้งานถี่เกินไป รอสักครู่แล้วลองใหม่"},
      {AiErrorKind::of(Type::out_of_credit), "out_of_credit",
       "เครดิตหรือโควตาของบัญชี Gemini หมดแล้ว เติมเครดิตที่หน้าบัญชีของ Gemini แล้วลองใหม่"},
      {AiErrorKind::of(Type::not_found), "not_found",
       "Gemini ไม่พบโมเดลหรือบริการที่เรียก บัญชีนี้อาจยังใช้โมเดลนี้ไม่ได้"},
      {AiErrorKind::of(Type::bad_request), "bad_request", "Gemini ไม่รับคำขอนี้ ลองใหม่อีกครั้ง"},
      {AiErrorKind::provider_error(503), "provider_error",
       "Gemini ขัดข้องชั่วคราว ลองใหม่อีกครั้งในอีกสักครู่"},
      {AiErrorKind::provider_error(500), "provider_error",
       "Gemini ขัดข้องชั่วคราว ลองใหม่อีกครั้งในอีกสักครู่"},
      {AiErrorKind::http_error(418), "http_error", "Gemini ตอบกลับผิดปกติ (รหัส 418)"},
      {AiErrorKind::of(Type::timeout), "timeout", "Gemini ตอบช้าเกินไป ลองใหม่อีกครั้ง"},
      {AiErrorKind::of(Type::network), "network", "เชื่อมต่ออินเทอร์เน็ตไม่ได้ ตรวจการเชื่อมต่อแล้วลองใหม่"},
      {AiErrorKind::of(Type::refused), "refused", "Gemini ปฏิเสธที่จะตอบคำขอนี้ ลองปรับเนื้อหาแล้วสั่งใหม่"},
      {AiErrorKind::of(Type::decode), "decode", "อ่านคำตอบจาก Gemini ไม่ได้ ลองใหม่อีกครั้ง"},
      {AiErrorKind::invalid_request("ต้องมีข้อความอย่างน้อยหนึ่งข้อความ"), "invalid_request",
       "ต้องมีข้อความอย่างน้อยหนึ่งข้อความ"},
      {AiErrorKind::of(Type::rorov_not_connected), "rorov_not_connected",
       "Rorov AI ยังไม่เปิดให้บริการ เลือก API Key (ใส่ key ของคุณเอง) หรือบัญชี AI "
       "ในเครื่องที่หน้าตั้งค่า AI"},
      {AiErrorKind::of(Type::not_installed), "not_installed",
       "ยังไม่พบโปรแกรม Gemini ในเครื่องนี้ ติดตั้งแล้วกดตรวจสถานะอีกครั้ง"},
      {AiErrorKind::of(Type::not_logged_in), "not_logged_in",
       "Gemini ในเครื่องนี้ยังไม่ได้ล็อกอิน เปิด Terminal แล้วรันคำสั่งล็อกอินที่แสดงในหน้าตั้งค่า"},
      {AiErrorKind::of(Type::login_expired), "login_expired",
       "การล็อกอิน Gemini หมดอายุแล้ว เปิด Terminal แล้วล็อกอินใหม่ด้วยคำสั่งล็อกอินที่แสดงในหน้าตั้งค่า"},
      {AiErrorKind::of(Type::cli_outdated), "cli_outdated",
       "Gemini ในเครื่องนี้เป็นรุ่นเก่า อัปเดตเป็นรุ่นล่าสุดแล้วลองใหม่"},
      {AiErrorKind::of(Type::usage_limit), "usage_limit",
       "โควตาแพ็กเกจของคุณที่ใช้ผ่าน Gemini เต็มแล้วในช่วงนี้ รอให้โควตารีเซ็ตแล้วลองใหม่ "
       "หรือสลับไปใช้แหล่ง AI อื่น"},
      {AiErrorKind::of(Type::cli_error), "cli_error",
       "Gemini ทำงานไม่สำเร็จ ลองใหม่อีกครั้ง หรือกดตรวจสถานะในหน้าตั้งค่า"},
      {AiErrorKind::cli_error("exit 3"), "cli_error", "Gemini ทำงานไม่สำเร็จ: exit 3"},
      {AiErrorKind::of(Type::cancelled), "cancelled", "ยกเลิกแล้ว"},
      {AiErrorKind::of(Type::stream_cut), "stream_cut",
       "คำตอบจาก Gemini ขาดหายระหว่างทาง ตรวจการเชื่อมต่อแล้วลองใหม่"},
      {AiErrorKind::of(Type::no_vision), "no_vision",
       "Gemini ยังดูรูปจากคลิปไม่ได้ แอปจะเดาจากชื่อไฟล์และความยาวแทน "
       "หรือพิมพ์คำอธิบายคลิปเองได้"},
      {AiErrorKind::internal("disk full"), "internal", "เกิดข้อผิดพลาดในแอป: disk full"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // Compares the characters: the codes are C strings, and EXPECT_EQ would compare their
    // addresses.
    EXPECT_STREQ(ai_error_code(c.kind), c.code);
    EXPECT_EQ(ai_error_message(c.kind, "Gemini"), c.message);
    // ai_error must pair the same code and message that the two functions give separately.
    EXPECT_EQ(ai_error(c.kind, "Gemini"), (AiError{c.code, c.message}));
  }
}

TEST(AiErrorMessages, FixedMessagesIgnoreTheDisplayName) {
  // These messages have no place for a provider's name, so two different names must give the same
  // text.
  for (const auto type : {Type::network, Type::cancelled, Type::rorov_not_connected}) {
    EXPECT_EQ(ai_error_message(AiErrorKind::of(type), "Claude"),
              ai_error_message(AiErrorKind::of(type), "Rorov AI"));
  }
  // The carried text is inserted as it is, without touching braces or the name.
  EXPECT_EQ(ai_error(invalid_request_kind("{} ไม่ได้"), "Claude").message, "{} ไม่ได้");
  // A ready-made kind that shares the code "invalid_request" but brings its own fixed text.
  EXPECT_EQ(ai_error(empty_message_kind(), "Claude"),
            (AiError{"invalid_request", "มีข้อความว่างในคำขอ"}));
}

TEST(AiErrorJson, HoldsCodeThenMessageOnly) {
  // The dump is compared as text, so it fixes the order of the keys as well as their number. The
  // raw string needs its "x" delimiter because the message ends in a bracket followed by a quote,
  // which would close a plain raw string early.
  const auto error = ai_error_json(ai_error(AiErrorKind::http_error(418), "OpenAI"));
  EXPECT_EQ(error.dump(), R"x({"code":"http_error","message":"OpenAI ตอบกลับผิดปกติ (รหัส 418)"})x");
}

TEST(ClassifyHttpError, KindsByStage) {
  using Kind = core::http::TransportError::Kind;
  // The stage matters for a plain failure: while sending it counts as a network problem, but once
  // the body is being read it means an answer that cannot be decoded. A timeout stays a timeout in
  // both stages.
  const struct {
    Kind kind;
    HttpStage stage;
    Type expected;
  } cases[] = {
      {Kind::timeout, HttpStage::sending, Type::timeout},
      {Kind::timeout, HttpStage::reading_body, Type::timeout},
      {Kind::failed, HttpStage::sending, Type::network},
      {Kind::failed, HttpStage::reading_body, Type::decode},
      {Kind::partial_body, HttpStage::reading_body, Type::decode},
      {Kind::stopped, HttpStage::reading_body, Type::decode},
      {Kind::cancelled, HttpStage::sending, Type::cancelled},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_http_error({c.kind, "text"}, c.stage).type, c.expected)
        << static_cast<int>(c.kind) << "/" << static_cast<int>(c.stage);
  }
}

TEST(ClassifyHttpError, RealExchangesOverLoopback) {
  // The same client serves all three exchanges; only the test routing around it changes.
  auto client = core::http::provider_http_client();
  ASSERT_TRUE(client);

  fakes::FakeHttpsServer server({"api.example.com"});
  server.get("/cut", fakes::FakeHttpsServer::short_body("{\"par", 400));
  server.get("/hang", server.silent());
  {
    // Sends the example host name to the fake server for this block only, so it is out of the way
    // before the last part sets routes of its own.
    fakes::ScopedTestRouting routing(server);
    // The head arrived, then the body broke off.
    const auto cut = (*client)->send({.url = server.url("/cut")});
    ASSERT_FALSE(cut);
    // The caller has to name the stage. The head had already arrived here, so the broken body
    // counts as decode and not as a network failure.
    EXPECT_EQ(classify_http_error(cut.error(), HttpStage::reading_body).type, Type::decode);

    // The server never answers this path, so the one-second limit ends the call and is also about
    // how long this step takes.
    const auto hung = (*client)->send({.url = server.url("/hang"), .total_timeout = 1s});
    ASSERT_FALSE(hung);
    // The stage is left to its default, which makes no difference here, since a timeout is
    // classified alike in both stages.
    EXPECT_EQ(classify_http_error(hung.error()).type, Type::timeout);
  }

  // A route to a loopback port that nothing listens on: bind a fake, note its routes, drop it.
  std::vector<std::string> routes;
  // Declared outside the block because the routes and the certificate path are still needed after
  // the server that supplied them is gone.
  std::filesystem::path ca;
  {
    fakes::FakeHttpsServer gone({"gone.example.com"});
    routes = gone.routes();
    ca = gone.ca_file();
  }
  core::http::testing::set_test_routing(routes, ca.string());
  // The routing is cleared right after this call and before the assertion. A failed ASSERT leaves
  // the function at once, and the routing would otherwise stay set for later tests.
  const auto refused = (*client)->send({.url = "https://gone.example.com/"});
  core::http::testing::clear_test_routing();
  ASSERT_FALSE(refused);
  // No connection was made, so nothing could be read. This also fixes the default stage: if it
  // were reading_body, a plain failure would come out as decode.
  EXPECT_EQ(classify_http_error(refused.error()).type, Type::network);
}

TEST(ProviderHttpError, FirstMatchingRuleDecides) {
  using enum AiErrorKind::Type;
  // The status is looked at first, then for some statuses the provider and the body. At 400 the
  // text about an invalid key counts for gemini but not for openai, while the credit text counts
  // for three different providers. Letter case in the body does not matter. At 401 elevenlabs may
  // name both a missing permission and a used-up quota, and the permission wins. At 403 and 503
  // the body changes nothing: the quota text still gives forbidden and the credit text still gives
  // provider_error.
  const struct {
    const char* provider;
    // The rows probe the edges of the server range: 500 and 599 are provider errors, while 600
    // falls through to http_error, as 302 and 418 do.
    int status;
    // May be empty. A 402, for example, means out_of_credit by its status alone.
    const char* body;
    AiErrorKind::Type type;
  } cases[] = {
      {"gemini", 400, R"({"reason":"API_KEY_INVALID"})", unauthorized},
      {"gemini", 400, "API Key Not Valid. Please pass a valid key", unauthorized},
      {"openai", 400, "api key not valid", bad_request},
      {"pixabay", 400, "[ERROR 400] Invalid or missing API key", unauthorized},
      {"pixabay", 400, "credit balance is too low", out_of_credit},
      {"anthropic", 400, "Your Credit Balance is too low to access the API", out_of_credit},
      {"gemini", 400, "credit balance is too low", out_of_credit},
      {"anthropic", 400, "max_tokens: too large", bad_request},
      {"elevenlabs", 401, R"({"status":"missing_permissions"})", missing_permission},
      {"elevenlabs", 401, "missing_permissions and quota_exceeded", missing_permission},
      {"elevenlabs", 401, R"({"status":"quota_exceeded"})", out_of_credit},
      {"elevenlabs", 401, "invalid_api_key", unauthorized},
      {"openai", 401, "quota_exceeded", unauthorized},
      {"pexels", 402, "", out_of_credit},
      {"openai", 403, "insufficient_quota", forbidden},
      {"openai", 404, "", not_found},
      {"openai", 429, R"({"code":"insufficient_quota"})", out_of_credit},
      {"anthropic", 429, "rate_limit_error", rate_limited},
      {"anthropic", 500, "", provider_error},
      {"anthropic", 503, "credit balance is too low", provider_error},
      {"anthropic", 599, "", provider_error},
      {"openai", 418, "", http_error},
      {"openai", 600, "", http_error},
      {"openai", 302, "", http_error},
  };
  // The whole kind is compared below, so the expected status has to follow the type: a 429 row
  // expects 0, and the 418 row expects 418.
  for (const auto& c : cases) {
    // Only the last two kinds carry the status, which their messages show.
    const auto status = c.type == provider_error || c.type == http_error
                            ? static_cast<std::uint16_t>(c.status)
                            : std::uint16_t{0};
    // The middle member is expected to be empty, so the provider's body helps to choose the type
    // but is not carried into the error.
    EXPECT_EQ(map_provider_http_error(c.provider, c.status, c.body),
              (AiErrorKind{c.type, {}, status}))
        << c.provider << " " << c.status << " " << c.body;
  }
}

}  // namespace
}  // namespace zorvik::aicore
