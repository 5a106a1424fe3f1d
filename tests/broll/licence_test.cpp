// The licence rules stock and music share and the hit check run before anything is fetched:
// tables of inputs and what comes out.
#include "catalogue/licence.hpp"
#include "broll/stock_sources.hpp"
#include "core/record.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::broll {
namespace {

// Codes are trimmed and compared without regard to case, which is why " BY-SA " passes.
TEST(Licences, CodesLabelsAndLinks) {
  EXPECT_TRUE(license_is_allowed(" BY-SA "));
  EXPECT_TRUE(license_is_allowed("cc0"));
  EXPECT_FALSE(license_is_allowed("by-nc"));
  EXPECT_FALSE(license_is_allowed(""));
  EXPECT_TRUE(license_is_share_alike("By-Sa"));
  // The whole code has to match. A test for the "by-sa" prefix alone would wrongly accept this
  // one.
  EXPECT_FALSE(license_is_share_alike("by-sa-nc"));

  EXPECT_EQ(license_label("by", "4.0"), "CC BY 4.0");
  EXPECT_EQ(license_label("cc0", ""), "CC0");
  EXPECT_EQ(license_label("pdm", "1.0"), "Public Domain Mark 1.0");
  EXPECT_EQ(license_label(" by-sa ", " 3.0 "), "CC BY-SA 3.0");
  EXPECT_EQ(license_label("", ""), "CC ");

  // Without a version a BY link falls back to 4.0, while the cc0 link stays at 1.0 even when 4.0
  // is passed in.
  EXPECT_EQ(license_url("BY", "", ""), "https://creativecommons.org/licenses/by/4.0/");
  EXPECT_EQ(license_url("cc0", "4.0", ""), "https://creativecommons.org/publicdomain/zero/1.0/");
  EXPECT_EQ(license_url("pdm", "", ""), "https://creativecommons.org/publicdomain/mark/1.0/");
  // A given https link wins over the one built from code and version, once trimmed. The plain http
  // link in the next check is dropped, so the result is built from version 3.0 and not the link's
  // 2.0.
  EXPECT_EQ(license_url("by", "4.0", " https://creativecommons.org/licenses/by/2.0/ "),
            "https://creativecommons.org/licenses/by/2.0/");
  EXPECT_EQ(license_url("by-sa", "3.0", "http://creativecommons.org/licenses/by-sa/2.0/"),
            "https://creativecommons.org/licenses/by-sa/3.0/");
}

TEST(Licences, UuidsAndCleanedFields) {
  EXPECT_TRUE(is_uuid("0D5C7A1E-1234-4ABC-9DEF-0123456789AB"));
  // The refusals each break one rule: 35 characters, 37 characters, 36 with the first hyphen one
  // place late, and a last digit "g" that is not hexadecimal.
  EXPECT_FALSE(is_uuid("0d5c7a1e-1234-4abc-9def-0123456789a"));
  EXPECT_FALSE(is_uuid("0d5c7a1e-1234-4abc-9def-0123456789abc"));
  EXPECT_FALSE(is_uuid("0d5c7a1e1-234-4abc-9def-0123456789ab"));
  EXPECT_FALSE(is_uuid("0d5c7a1e-1234-4abc-9def-0123456789ag"));

  EXPECT_EQ(clean_field(std::optional<std::string>(), 10), "");
  // The literal is split because a hex escape takes every hex digit after it: "\x01c" would be the
  // single character 0x1C. The tab and the control character are dropped, not turned into spaces.
  EXPECT_EQ(clean_field(std::string_view("  a\tb\x01"
                                         "c  "),
                        10),
            "abc");
  EXPECT_EQ(clean_field(std::string_view("\x01  x"), 10), "  x");  // trimmed before the drop
  // The limit counts code points: two consonants and a vowel mark make three, though they take
  // nine bytes.
  EXPECT_EQ(clean_field(std::string_view("สวัสดีครับ"), 3), "สวั");
  EXPECT_EQ(clean_field(std::string_view("a\xc2\x85"
                                         "b"),
                        10),
            "ab");  // U+0085 is a control
}

// Sizes and media type are fixed fillers, as the rows vary only provider, id and links. Without
// links the file list stays empty.
BrollResult hit(std::string provider, std::string id, std::vector<std::string> links = {}) {
  BrollResult result;
  result.provider = std::move(provider);
  result.id = std::move(id);
  for (auto& link : links) {
    result.files.push_back({std::move(link), 1, 1, std::nullopt, std::nullopt, "video/mp4"});
  }
  return result;
}

TEST(Licences, StockHitCheck) {
  // No message means the hit must pass. A pexels id may start with "i" but needs digits after it,
  // and 21 digits are refused; openverse wants a UUID. A hit without files passes, since there is
  // no link to refuse. "Pexels" fails because provider names are matched by case.
  const struct {
    BrollResult hit;
    std::optional<std::string> message;
  } cases[] = {
      {hit("pexels", "i12345", {"https://videos.pexels.com/a.mp4"}), std::nullopt},
      {hit("pixabay", "42", {"https://cdn.pixabay.com/v.mp4"}), std::nullopt},
      {hit("wikimedia", "7", {"https://upload.wikimedia.org/a.webm"}), std::nullopt},
      {hit("openverse", "0d5c7a1e-1234-4abc-9def-0123456789ab",
           {"https://live.staticflickr.com/1.jpg", "https://stocksnap.io/2.jpg"}),
       std::nullopt},
      {hit("pexels", "1"), std::nullopt},
      {hit("pexels", "i"), "รหัสวิดีโอไม่ถูกต้อง"},
      {hit("pexels", "12a"), "รหัสวิดีโอไม่ถูกต้อง"},
      {hit("pexels", std::string(21, '1')), "รหัสวิดีโอไม่ถูกต้อง"},
      {hit("openverse", "12345"), "รหัสวิดีโอไม่ถูกต้อง"},
      {hit("pixabay", "42", {"https://evil.example/v.mp4"}), "ลิงก์วิดีโอไม่ได้มาจากแหล่งที่รองรับ"},
      {hit("pixabay", "42", {"http://cdn.pixabay.com/v.mp4"}), "ลิงก์วิดีโอไม่ได้มาจากแหล่งที่รองรับ"},
      {hit("Pexels", "1"), "ไม่รู้จักแหล่งวิดีโอ Pexels"},
  };
  for (const auto& c : cases) {
    const auto checked = check_broll_source(c.hit);
    if (!c.message) {
      EXPECT_TRUE(checked) << c.hit.provider << " " << c.hit.id;
      // An accepted hit has no error to read, so the checks below must be skipped.
      continue;
    }
    ASSERT_FALSE(checked) << c.hit.provider << " " << c.hit.id;
    EXPECT_STREQ(checked.error().code, "invalid_request");
    EXPECT_EQ(checked.error().message, *c.message);
    EXPECT_FALSE(checked.error().detail);
  }
}

}  // namespace
}  // namespace zorvik::broll
