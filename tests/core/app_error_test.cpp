#include "core/app_error.hpp"

#include "core/utf8.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace zorvik::core {
namespace {

TEST(AppError, BlankDetailsLeaveTheErrorUnchanged) {
  const AppError with_detail = error_with_detail(app_error_new("io", "x"), "earlier");
  for (const char* blank : {"", " ", "\t", "\n", "\u00A0\u3000"}) {
    EXPECT_EQ(error_with_detail(with_detail, blank), with_detail) << blank;
  }
  EXPECT_EQ(error_with_detail(with_detail, " a ").detail, " a ");
}

std::string repeat(std::string_view piece, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) {
    out += piece;
  }
  return out;
}

// Five code points joined by ZWJs, and a flag of two regional indicators: one character each.
constexpr std::string_view kFamily = "\U0001F468\u200D\U0001F469\u200D\U0001F467";
constexpr std::string_view kFlag = "\U0001F1F9\U0001F1ED";

// An echoed value is cut to a few dozen characters around "…"; wording and ordinary values stay.
TEST(ShortenEchoes, CutsLongValuesOnWholeCharacters) {
  struct Case {
    std::string text;
    std::string shortened;
  };
  const std::string prefix = "รหัสโปรเจกต์ไม่ถูกต้อง: ";
  const std::vector<Case> cases = {
      {prefix + std::string(1'000'000, 'a'),
       prefix + std::string(40, 'a') + "…" + std::string(20, 'a')},
      // The value sits inside the sentence: the text after it stays.
      {"ไม่พบไฟล์ /" + std::string(300, 'p') + ".mp4 ไฟล์อาจถูกย้าย",
       "ไม่พบไฟล์ /" + std::string(39, 'p') + "…" + std::string(16, 'p') + ".mp4 ไฟล์อาจถูกย้าย"},
      // A Thai vowel mark never loses its letter at either cut.
      {"x" + repeat("กิ", 200) + "z", "x" + repeat("กิ", 19) + "…" + repeat("กิ", 9) + "z"},
      // Nor does an emoji sequence lose a part after its joiner, or a flag its second half.
      {"x" + repeat(kFamily, 200) + "z", "x" + repeat(kFamily, 7) + "…" + repeat(kFamily, 3) + "z"},
      {"x" + repeat(kFlag, 200) + "z", "x" + repeat(kFlag, 19) + "…" + repeat(kFlag, 9) + "z"},
      // Up to 160 characters without a space is still wording or an ordinary path.
      {prefix + std::string(160, 'b'), prefix + std::string(160, 'b')},
      // Bytes that are not UTF-8 are replaced, not cut through.
      {"ชื่อ \xFF\xFE", "ชื่อ \uFFFD\uFFFD"},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(shorten_echoes(item.text), item.shortened) << item.text.substr(0, 80);
  }
  // A long value with spaces in it: the text keeps its start, 600 characters with the "…".
  const std::string spaced = shorten_echoes(prefix + repeat("ab ", 100'000));
  EXPECT_EQ(utf8_length(spaced), kMaxErrorMessageChars);
  EXPECT_TRUE(spaced.starts_with(prefix + "ab ab "));
  EXPECT_TRUE(spaced.ends_with("…"));
  // The same cut of a long text with spaces keeps whole flags.
  const std::string flags = shorten_echoes(repeat(std::string(kFlag) + " ", 1000));
  EXPECT_TRUE(flags.ends_with(std::string(kFlag) + " …") ||
              flags.ends_with(std::string(kFlag) + "…"))
      << flags.substr(flags.size() - 20);
}

TEST(ShortenEchoes, ConstructorsShortenMessagesAndCapDetails) {
  const AppError error = app_error_new("invalid_request", "รหัส: " + std::string(5000, 'a'));
  EXPECT_EQ(error.message, "รหัส: " + std::string(40, 'a') + "…" + std::string(20, 'a'));
  // ffmpeg's last lines, a few thousand characters of words, are support's and stay whole.
  const std::string log = repeat("[h264] error while decoding MB 12 34\n", 100);
  EXPECT_EQ(error_with_detail(error, log).detail, log);
  // A service's error body, already cut to its length, is not cut again; a huge one is.
  const std::string body = "HTTP 500: " + std::string(300, 'e');
  EXPECT_EQ(error_with_detail(error, body).detail, body);
  const auto long_detail = error_with_detail(error, std::string(100'000, 'd')).detail;
  ASSERT_TRUE(long_detail);
  EXPECT_EQ(*long_detail, std::string(kMaxErrorDetailChars - 1, 'd') + "…");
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
