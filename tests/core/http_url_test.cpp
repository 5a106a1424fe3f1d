#include "core/http_url.hpp"

#include <gtest/gtest.h>

namespace zorvik::core::http {
namespace {

TEST(HttpUrl, ReadsSchemeHostAndUserInformation) {
  const auto plain = parse_url("HTTPS://Videos.Pexels.COM:443/a.mp4?x=1#y");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->scheme, "https");
  EXPECT_EQ(plain->host, "videos.pexels.com");
  EXPECT_FALSE(plain->has_user_info);

  EXPECT_TRUE(parse_url("https://user@host.example/")->has_user_info);
  EXPECT_TRUE(parse_url("https://:pw@host.example/")->has_user_info);
  // The host is what the library would connect to, not what a reader might take it for.
  const auto tricked = parse_url("https://evil.example\\@videos.pexels.com/");
  ASSERT_TRUE(tricked);
  EXPECT_EQ(tricked->host, "videos.pexels.com");
  EXPECT_TRUE(tricked->has_user_info);
  EXPECT_EQ(parse_url("https://a.example#@b.example/")->host, "a.example");

  for (const std::string_view refused :
       {"", "host.example/a", "/relative/a.mp4", "https://", "https://a .example/"}) {
    EXPECT_EQ(parse_url(refused), std::nullopt) << refused;
  }
  EXPECT_EQ(parse_url(std::string_view("https://a.example\0.evil/", 24)), std::nullopt);
}

TEST(HttpUrl, ResolvesRedirectTargetsAgainstTheirBase) {
  const std::string_view base = "https://a.example/dir/file?q=1";
  EXPECT_EQ(resolve_url(base, "other"), "https://a.example/dir/other");
  EXPECT_EQ(resolve_url(base, "/top"), "https://a.example/top");
  EXPECT_EQ(resolve_url(base, "//b.example/x"), "https://b.example/x");
  EXPECT_EQ(resolve_url(base, "https://c.example/y"), "https://c.example/y");
  EXPECT_EQ(resolve_url("not a url", "/top"), std::nullopt);
  EXPECT_EQ(resolve_url(base, std::string_view("/a\0b", 4)), std::nullopt);
}

TEST(HttpUrl, WritesAddressesInNormalForm) {
  EXPECT_EQ(normalized_url("HTTPS://WWW.Example.COM"), "https://www.example.com/");
  EXPECT_EQ(normalized_url("https://a.example:443/p?q=1#t"), "https://a.example/p?q=1#t");
  EXPECT_EQ(normalized_url("http://a.example:80"), "http://a.example/");
  EXPECT_EQ(normalized_url("http://a.example:8080/x"), "http://a.example:8080/x");
  EXPECT_EQ(normalized_url("not a url"), std::nullopt);
}

// Names in other scripts become their ASCII form (IDNA with the TR46 mapping), and the path,
// query and fragment are percent-encoded, as a browser writes the address out.
TEST(HttpUrl, WritesInternationalAddressesInAscii) {
  EXPECT_EQ(parse_url("https://ตัวอย่าง.ไทย/คลิป")->host, "xn--72c1a1bt4awk9o.xn--o3cw4h");
  EXPECT_EQ(parse_url("https://BÜCHER.example/")->host, "xn--bcher-kva.example");
  EXPECT_EQ(normalized_url("https://ตัวอย่าง.ไทย/คลิป"),
            "https://xn--72c1a1bt4awk9o.xn--o3cw4h/%E0%B8%84%E0%B8%A5%E0%B8%B4%E0%B8%9B");
  EXPECT_EQ(normalized_url("https://a.example/ก\"x\"?q=ข'#ค`"),
            "https://a.example/%E0%B8%81%22x%22?q=%E0%B8%82%27#%E0%B8%84%60");
  // What is already encoded stays as it is.
  EXPECT_EQ(normalized_url("https://a.example/%E0%B8%81?q=%20"),
            "https://a.example/%E0%B8%81?q=%20");
  // A name that IDNA refuses is no address.
  EXPECT_EQ(parse_url("https://xn--zz.example/"), std::nullopt);
}

}  // namespace
}  // namespace zorvik::core::http
