// The licence rules stock and music share: tables of inputs and what comes out.
#include "catalogue/licence.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace zorvik::catalogue {
namespace {

TEST(Licences, CodesLabelsAndLinks) {
  EXPECT_TRUE(license_is_allowed(" BY-SA "));
  EXPECT_TRUE(license_is_allowed("cc0"));
  EXPECT_FALSE(license_is_allowed("by-nc"));
  EXPECT_FALSE(license_is_allowed(""));
  EXPECT_TRUE(license_is_share_alike("By-Sa"));
  // The whole code is compared: this one begins with by-sa and still does not count.
  EXPECT_FALSE(license_is_share_alike("by-sa-nc"));

  EXPECT_EQ(license_label("by", "4.0"), "CC BY 4.0");
  EXPECT_EQ(license_label("cc0", ""), "CC0");
  EXPECT_EQ(license_label("pdm", "1.0"), "Public Domain Mark 1.0");
  EXPECT_EQ(license_label(" by-sa ", " 3.0 "), "CC BY-SA 3.0");
  // The label is built without checking the code, so an empty one leaves the bare prefix and its
  // space.
  EXPECT_EQ(license_label("", ""), "CC ");

  EXPECT_EQ(license_url("BY", "", ""), "https://creativecommons.org/licenses/by/4.0/");
  // The version given is passed over for cc0: 4.0 goes in and the link still says 1.0.
  EXPECT_EQ(license_url("cc0", "4.0", ""), "https://creativecommons.org/publicdomain/zero/1.0/");
  EXPECT_EQ(license_url("pdm", "", ""), "https://creativecommons.org/publicdomain/mark/1.0/");
  // A Creative Commons https link given by the caller is trimmed and wins over the one built from
  // the code and version, hence 2.0 and not 4.0.
  EXPECT_EQ(license_url("by", "4.0", " https://creativecommons.org/licenses/by/2.0/ "),
            "https://creativecommons.org/licenses/by/2.0/");
  // The http link is set aside and a new one built from the code and version, hence 3.0 and not
  // 2.0.
  EXPECT_EQ(license_url("by-sa", "3.0", "http://creativecommons.org/licenses/by-sa/2.0/"),
            "https://creativecommons.org/licenses/by-sa/3.0/");
}

TEST(Licences, UuidsAndCleanedFields) {
  EXPECT_TRUE(is_uuid("0D5C7A1E-1234-4ABC-9DEF-0123456789AB"));
  EXPECT_FALSE(is_uuid("0d5c7a1e-1234-4abc-9def-0123456789a"));
  EXPECT_FALSE(is_uuid("0d5c7a1e-1234-4abc-9def-0123456789abc"));
  // The length is right at 36, but the first hyphen sits one place late.
  EXPECT_FALSE(is_uuid("0d5c7a1e1-234-4abc-9def-0123456789ab"));
  EXPECT_FALSE(is_uuid("0d5c7a1e-1234-4abc-9def-0123456789ag"));

  EXPECT_EQ(clean_field(std::optional<std::string>(), 10), "");
  EXPECT_EQ(clean_field(std::string_view("  a\tb\x01"
                                         "c  "),
                        10),
            "abc");
  EXPECT_EQ(clean_field(std::string_view("\x01  x"), 10), "  x");  // trimmed before the drop
  // The limit counts code points, not bytes: these three take nine bytes in UTF-8.
  EXPECT_EQ(clean_field(std::string_view("สวัสดีครับ"), 3), "สวั");
  EXPECT_EQ(clean_field(std::string_view("a\xc2\x85"
                                         "b"),
                        10),
            "ab");  // U+0085 is a control
}

}  // namespace
}  // namespace zorvik::catalogue
