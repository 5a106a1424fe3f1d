// The web address guard: which links may be opened, every local range at its boundaries, and
// the refusal of a name whose lookup gives one local address.
#include "web/web_guard.hpp"
#include "core/http_test_routing.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::web {
namespace {

constexpr std::string_view kInvalid = "ลิงก์ไม่ถูกต้อง ใส่ลิงก์เต็มที่ขึ้นต้นด้วย https://";
constexpr std::string_view kScheme = "เปิดได้เฉพาะเว็บที่ขึ้นต้นด้วย https:// หรือ http:// เท่านั้น";
constexpr std::string_view kCredentials =
    "ห้ามใส่ชื่อผู้ใช้หรือรหัสผ่านไว้ในลิงก์ ให้กด \"เข้าสู่ระบบ\" แล้วล็อกอินในหน้าต่างเบราว์เซอร์เอง";
constexpr std::string_view kLocal =
    "ไม่อนุญาตให้อัดเว็บในเครื่องหรือในเครือข่ายภายใน (localhost / IP ภายใน) ใช้เว็บที่เปิดจากอินเทอร์เน็ตเท่านั้น";

TEST(WebGuard, LinksTable) {
  const struct {
    std::string_view link;
    std::string_view refusal;  // empty: allowed
  } cases[] = {
      {"  https://Brand.Example/about#team \t", ""},
      {"HTTPS://brand.example", ""},
      {"http://brand.example:8080/x", ""},
      {"https://@brand.example/", ""},
      {"brand.example", kInvalid},
      {"", kInvalid},
      {"localhost:3000", kScheme},
      {"ftp://brand.example/", kScheme},
      {"javascript:alert(1)", kScheme},
      {"https://user@brand.example/", kCredentials},
      {"https://:secret@brand.example/", kCredentials},
      {"https://user:secret@brand.example/", kCredentials},
      // Local by name.
      {"http://localhost/", kLocal},
      {"http://LOCALHOST./", kLocal},
      {"http://intranet/", kLocal},
      {"http://app.localhost/", kLocal},
      {"http://printer.local/", kLocal},
      {"http://db.internal/", kLocal},
      {"http://nas.lan/", kLocal},
      {"http://router.home.arpa/", kLocal},
      // Local by address, in every notation the URL standard reads.
      {"http://127.0.0.1/", kLocal},
      {"http://0x7f.0.0.1/", kLocal},
      {"http://0x7f000001/", kLocal},
      {"http://2130706433/", kLocal},
      {"http://0177.1/", kLocal},
      {"http://0.0.0.0/", kLocal},
      {"http://[::1]/", kLocal},
      {"http://[::]/", kLocal},
      {"http://[::ffff:192.168.1.10]/", kLocal},
      {"http://[::ffff:8.8.8.8]/", ""},
      {"http://[64:ff9b::c000:201]/", kLocal},
      {"http://[fc00::1]/", kLocal},
      {"http://[fdff::1]/", kLocal},
      {"http://[fe80::1]/", kLocal},
      {"http://[fec0::1]/", kLocal},
      {"http://[ff02::1]/", ""},
      {"http://[2001:db8::1]/", ""},
      // Range boundaries.
      {"http://9.255.255.255/", ""},
      {"http://10.0.0.0/", kLocal},
      {"http://10.255.255.255/", kLocal},
      {"http://11.0.0.0/", ""},
      {"http://100.63.255.255/", ""},
      {"http://100.64.0.0/", kLocal},
      {"http://100.127.255.255/", kLocal},
      {"http://100.128.0.0/", ""},
      {"http://126.255.255.255/", ""},
      {"http://127.255.255.255/", kLocal},
      {"http://128.0.0.0/", ""},
      {"http://169.253.255.255/", ""},
      {"http://169.254.0.0/", kLocal},
      {"http://169.254.255.255/", kLocal},
      {"http://169.255.0.0/", ""},
      {"http://172.15.255.255/", ""},
      {"http://172.16.0.0/", kLocal},
      {"http://172.31.255.255/", kLocal},
      {"http://172.32.0.0/", ""},
      {"http://192.167.255.255/", ""},
      {"http://192.168.0.0/", kLocal},
      {"http://192.168.255.255/", kLocal},
      {"http://192.169.0.0/", ""},
      {"http://198.17.255.255/", ""},
      {"http://198.18.0.0/", kLocal},
      {"http://198.19.255.255/", kLocal},
      {"http://198.20.0.0/", ""},
      {"http://223.255.255.255/", ""},
      {"http://224.0.0.0/", kLocal},
      {"http://255.255.255.255/", kLocal},
      {"http://1.0.0.0/", ""},
      {"http://0.255.255.255/", kLocal},
  };
  for (const auto& c : cases) {
    const auto checked = web_check_url(c.link);
    if (c.refusal.empty()) {
      EXPECT_TRUE(checked) << c.link << ": " << checked.error();
    } else {
      ASSERT_FALSE(checked) << c.link;
      EXPECT_EQ(checked.error(), c.refusal) << c.link;
    }
  }
}

TEST(WebGuard, ParsedLinksLoseTheirFragment) {
  const auto link = web_parse_url("  https://Brand.Example:8443/a?q=1#team ");
  ASSERT_TRUE(link) << link.error();
  EXPECT_EQ(link->text, "https://brand.example:8443/a?q=1");
  EXPECT_EQ(link->host, "brand.example");
  EXPECT_EQ(link->port, 8443);
  EXPECT_FALSE(link->ip);
  const auto plain = web_parse_url("http://brand.example");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->port, 80);
  const auto numeric = web_parse_url("https://[2001:db8::5]/");
  ASSERT_TRUE(numeric);
  EXPECT_EQ(numeric->host, "2001:db8::5");
  EXPECT_TRUE(numeric->ip);
  EXPECT_EQ(web_parse_url("http://10.1.2.3/").error(), kLocal);
}

TEST(WebGuard, ResolvedAddressesAndTheWholeSequence) {
  EXPECT_EQ(web_check_resolved_addrs({}).error(), "หาเว็บนี้ไม่เจอ ตรวจชื่อเว็บและการเชื่อมต่ออินเทอร์เน็ต");
  EXPECT_TRUE(web_check_resolved_addrs({"203.0.113.5", "2001:db8::5"}));
  EXPECT_EQ(web_check_resolved_addrs({"203.0.113.5", "192.168.1.5"}).error(),
            "ชื่อเว็บนี้ชี้ไปที่เครื่องในเครือข่ายภายใน จึงไม่อนุญาตให้อัด");
  EXPECT_EQ(web_check_resolved_addrs({"::ffff:127.0.0.1"}).error(),
            "ชื่อเว็บนี้ชี้ไปที่เครื่องในเครือข่ายภายใน จึงไม่อนุญาตให้อัด");

  core::http::testing::set_test_host_addresses(
      {{"brand.example", {"203.0.113.5"}}, {"mixed.example", {"203.0.113.6", "10.0.0.6"}}});
  EXPECT_EQ(web_resolve_host("brand.example", 443), (std::vector<std::string>{"203.0.113.5"}));
  const auto guarded = guard_link("https://brand.example/");
  ASSERT_TRUE(guarded);
  EXPECT_EQ(guarded->addresses, (std::vector<std::string>{"203.0.113.5"}));
  const auto mixed = guard_link("https://mixed.example/");
  ASSERT_FALSE(mixed);
  EXPECT_EQ(mixed.error().kind, GuardRefusal::Kind::addresses);
  const auto numeric = guard_link("https://203.0.113.9/");
  ASSERT_TRUE(numeric);
  EXPECT_EQ(numeric->addresses, (std::vector<std::string>{"203.0.113.9"}));
  // A name no one gives an address to goes to the system resolver, which knows none here.
  EXPECT_EQ(guard_link("https://nowhere.invalid/").error().text,
            "หาเว็บนี้ไม่เจอ ตรวจชื่อเว็บและการเชื่อมต่ออินเทอร์เน็ต");
  core::http::testing::clear_test_host_addresses();
}

}  // namespace
}  // namespace zorvik::web
