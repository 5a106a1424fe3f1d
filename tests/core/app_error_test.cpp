#include "core/app_error.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::core {
namespace {

TEST(AppError, BlankDetailsLeaveTheErrorUnchanged) {
  const AppError with_detail = error_with_detail(app_error_new("io", "x"), "earlier");
  for (const char* blank : {"", " ", "\t", "\n", "\u00A0\u3000"}) {
    EXPECT_EQ(error_with_detail(with_detail, blank), with_detail) << blank;
  }
  EXPECT_EQ(error_with_detail(with_detail, " a ").detail, " a ");
}

TEST(AppError, JsonMembersKeepTheirOrderAndLeaveOutUnset) {
  EXPECT_EQ(serialize_app_error(app_error_new("busy", "m")).dump(),
            R"({"code":"busy","message":"m"})");
  AppError error = error_with_detail(app_error_new("io", "m"), "d");
  error.reason = "why";
  EXPECT_EQ(serialize_app_error(error).dump(),
            R"({"code":"io","message":"m","detail":"d","reason":"why"})");
}

TEST(AppError, IoErrorWithoutOsTextHasNoDetail) {
  const AppError error = app_error_io("สร้างโฟลเดอร์ดาวน์โหลด", std::error_code());
  EXPECT_STREQ(error.code, "io");
  EXPECT_EQ(error.message, "สร้างโฟลเดอร์ดาวน์โหลด ไม่สำเร็จ ตรวจพื้นที่ว่างและสิทธิ์ของโฟลเดอร์");
  EXPECT_FALSE(serialize_app_error(error).contains("detail"));
  const AppError with_os = app_error_io("x", std::make_error_code(std::errc::permission_denied));
  EXPECT_EQ(with_os.detail, std::make_error_code(std::errc::permission_denied).message());
}

}  // namespace
}  // namespace zorvik::core
