#include "rorov/errors.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::rorov {
namespace {

constexpr const char* kS = "หรือใช้ API Key / บัญชี AI ในเครื่องแทนได้";

TEST(RorovErrors, VocabularyOfStatusesAndCodes) {
  const struct {
    int status;
    std::string body;
    std::string code;
    std::string message;  // empty: not compared
  } cases[] = {
      {400, R"({"code":"no_vision"})", "no_vision", ""},
      {400, R"({"code":"model"})", "rorov_model", "Rorov AI ไม่รู้จักโมเดลที่เลือก เลือกโมเดลอื่นแล้วลองใหม่"},
      {400, R"({"error":"ข้อความจากเซิร์ฟเวอร์"})", "rorov_bad_request", "ข้อความจากเซิร์ฟเวอร์"},
      {400, "not json", "rorov_bad_request", "Rorov AI ไม่รับคำขอนี้ ลองใหม่อีกครั้ง"},
      {401, R"({"code":"expired"})", "rorov_ticket", "ใบอนุญาตใช้ Rorov AI หมดอายุ ลองใหม่อีกครั้ง"},
      {401, R"({"code":"ticket"})", "rorov_ticket", ""},
      {401, "", "rorov_signed_out",
       "การเข้าสู่ระบบ Rorov AI หมดอายุแล้ว กดเข้าสู่ระบบด้วย Google อีกครั้งในหน้าตั้งค่า"},
      {401, R"({"code":"device_limit","limit":5})", "rorov_device_signed_out",
       "บัญชีนี้เข้าสู่ระบบในเครื่องอื่นครบ 5 เครื่อง เครื่องนี้จึงออกจากระบบ"},
      {401, R"({"code":"device_limit","limit":"5"})", "rorov_device_signed_out",
       "บัญชีนี้เข้าสู่ระบบในเครื่องอื่นครบ 3 เครื่อง เครื่องนี้จึงออกจากระบบ"},
      {401, R"({"code":"device_removed"})", "rorov_device_signed_out",
       "เครื่องนี้ถูกนำออกจากบัญชีแล้ว เครื่องนี้จึงออกจากระบบ"},
      {402, R"({"code":"budget"})", "rorov_budget", ""},
      {402, R"({"code":"ceiling"})", "rorov_ceiling", ""},
      {403, R"({"code":"blocked"})", "rorov_blocked", "บัญชีนี้ถูกระงับการใช้งาน ติดต่อทีม Velquorin"},
      {403, R"({"code":"product"})", "rorov_product", ""},
      {403, R"({"code":"other"})", "rorov_http", "Rorov AI ตอบกลับผิดปกติ (รหัส 403)"},
      {404, "", "rorov_unavailable",
       std::string("ระบบบัญชี Rorov ของ Zorvik ยังไม่พร้อมให้บริการ (เซิร์ฟเวอร์กำลังอัปเดต) ลองใหม่ภายหลัง ") +
           kS},
      {410, "", "rorov_login_expired", "หมดเวลาเข้าสู่ระบบแล้ว กดเข้าสู่ระบบด้วย Google อีกครั้ง"},
      {413, "", "rorov_too_large", ""},
      {426, "", "rorov_update_required", ""},
      {429, R"({"code":"inflight"})", "rorov_inflight", ""},
      {429, R"({"code":"x"})", "rorov_rate", "ส่งคำขอถี่เกินไป พักสักครู่แล้วลองใหม่"},
      {503, R"({"code":"busy"})", "rorov_busy",
       std::string("วันนี้ Rorov AI มีผู้ใช้เต็มโควตาของระบบแล้ว ลองใหม่หลังเที่ยงคืน ") + kS},
      {503, R"({"code":"pellacor_off"})", "rorov_off",
       "Rorov AI ปิดปรับปรุงชั่วคราว ใช้ API Key / บัญชี AI ในเครื่องแทนได้"},
      {503, R"({"code":"not_configured"})", "rorov_not_configured", ""},
      {503, "", "rorov_provider", ""},
      {502, "", "rorov_provider", ""},
      {504, "", "rorov_provider", ""},
      {501, "", "rorov_server", ""},
      {418, "", "rorov_http", "Rorov AI ตอบกลับผิดปกติ (รหัส 418)"},
  };
  for (const auto& each : cases) {
    const auto error = rorov_error_from_reply(static_cast<std::uint16_t>(each.status), each.body);
    EXPECT_EQ(std::string(error.code), each.code) << each.status << " " << each.body;
    if (!each.message.empty()) {
      EXPECT_EQ(error.message, each.message) << each.status << " " << each.body;
    }
  }
  EXPECT_EQ(std::string(account_api_error(404, "").code), "rorov_account_unavailable");
  EXPECT_EQ(std::string(account_api_error(429, "").code), "rorov_rate");
}

TEST(RorovErrors, DailyCapWithThaiDatesInBuddhistEraYears) {
  const auto message = [](const char* body) { return rorov_error_from_reply(429, body).message; };
  EXPECT_EQ(
      message(
          R"({"code":"daily_cap","today":{"usedMc":5000,"capMc":5000},"resetAt":"2026-01-05T17:00:00Z"})"),
      std::string("วันนี้ใช้ Rorov AI ครบเพดานต่อวันแล้ว (ใช้ไป 5 จาก 5 เครดิต) ใช้ต่อได้ 6 ม.ค. 2569 "
                  "เวลา 00:00 น. ") +
          kS);
  EXPECT_EQ(message(R"({"code":"daily_cap","today":{"usedMc":5000,"capMc":0}})"),
            std::string("วันนี้ใช้ Rorov AI ครบเพดานต่อวันแล้ว ใช้ต่อได้หลังเที่ยงคืน ") + kS);
  // A top-level usedMc of another type hides the one inside today.
  EXPECT_EQ(message(R"({"code":"daily_cap","usedMc":"1","today":{"usedMc":5000,"capMc":9000}})"),
            std::string("วันนี้ใช้ Rorov AI ครบเพดานต่อวันแล้ว ใช้ต่อได้หลังเที่ยงคืน ") + kS);
  // nextAt wins over resetAt; a fraction is ignored, an offset is refused.
  EXPECT_NE(message(R"({"code":"daily_cap","nextAt":"2026-12-31T16:59:00.123Z"})")
                .find("ใช้ต่อได้ 31 ธ.ค. 2569 เวลา 23:59 น."),
            std::string::npos);
  EXPECT_NE(message(R"({"code":"daily_cap","resetAt":"2026-01-05T17:00:00+07:00"})")
                .find("ใช้ต่อได้หลังเที่ยงคืน"),
            std::string::npos);
}

TEST(RorovErrors, UtcTimestamps) {
  EXPECT_EQ(parse_utc_timestamp("1970-01-01T00:00:00Z"), 0);
  EXPECT_EQ(parse_utc_timestamp("2026-01-05T17:00:00Z"), 1767632400);
  EXPECT_EQ(parse_utc_timestamp("2026-01-05T17:00:00.123Z"), 1767632400);
  EXPECT_EQ(parse_utc_timestamp("2024-02-29T23:59:60Z"), 1709251200);
  for (const char* refused :
       {"2026-01-05T17:00:00+07:00", "2026-13-05T17:00:00Z", "2026-01-05 17:00:00Z",
        "2026-01-05T17:00Z", "abcd-01-05T17:00:00Z"}) {
    EXPECT_EQ(parse_utc_timestamp(refused), std::nullopt) << refused;
  }
  EXPECT_EQ(thai_date(1767632400), "6 ม.ค. 2569");
  EXPECT_EQ(thai_time(1767632400), "00:00 น.");
  EXPECT_EQ(thai_time(1767632400 - 60 * 61), "22:59 น.");
}

TEST(RorovErrors, SignedOutReplies) {
  EXPECT_TRUE(is_signed_out_reply(401, ""));
  EXPECT_TRUE(is_signed_out_reply(401, R"({"code":"signed_out"})"));
  EXPECT_TRUE(is_signed_out_reply(401, R"({"code":"account"})"));
  EXPECT_TRUE(is_signed_out_reply(401, R"({"code":"device_removed"})"));
  EXPECT_FALSE(is_signed_out_reply(401, R"({"code":"expired"})"));
  EXPECT_FALSE(is_signed_out_reply(403, R"({"code":"signed_out"})"));
}

}  // namespace
}  // namespace zorvik::rorov
