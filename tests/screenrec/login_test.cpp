// The visible login browser under Xvfb, the session cookies it saves into the secret store, and
// the next explore session that sends them back; the address guard with the resolver seam.
#include "screenrec/login.hpp"

#include "core/http_test_routing.hpp"
#include "core/scoped_temp_folder.hpp"
#include "screenrec/explore.hpp"
#include "screenrec/fixture_site.hpp"
#include "screenrec/session_cookies.hpp"
#include "screenrec/url_guard.hpp"
#include "shell/xvfb_display.hpp"
#include "web/browser.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace zorvik::screenrec {
namespace {

using testing::FixtureSite;
using testing::ScopedFixtureRouting;
using zorvik::testing::ScopedTempFolder;

// One channel goes through its whole life here: no browser, an open login window, a finished
// login, an explore session, a cleared profile. Each stage starts from the state the one before
// left, so the blocks cannot be reordered.
TEST(LoginBrowser, SavesOnlySessionCookiesAndTheNextSessionSendsThemBack) {
  zorvik::testing::XvfbDisplay display;
  ScopedTempFolder temp;
  ::setenv("XDG_DATA_HOME", (temp.path() / "data").c_str(), 1);
  FixtureSite site;
  ScopedFixtureRouting routing(site);

  // A channel that was never used gives a state with both flags false, not an error.
  auto never = login_state("main_01");
  ASSERT_TRUE(never);
  EXPECT_FALSE(never->open);
  EXPECT_FALSE(never->has_profile);
  EXPECT_TRUE(login_finish("main_01"));  // no login browser: nothing happens

  ASSERT_TRUE(login_open("main_01", FixtureSite::url("/login")));
  ASSERT_TRUE(site.wait_for("/login-done"));  // the page has its cookies by now
  const auto open = login_state("main_01");
  ASSERT_TRUE(open);
  EXPECT_TRUE(open->open);
  EXPECT_TRUE(open->has_profile);

  // While the login window is open the channel cannot be explored.
  auto busy = explore_open({"main_01", FixtureSite::url("/whoami"), LayoutKind::desktop, {}});
  // The refusal is asserted, not just expected, because error() may be read only when the result
  // holds no value.
  ASSERT_FALSE(busy);
  EXPECT_STREQ(busy.error().code, "busy");

  // A refused link opens nothing and leaves the login browser running.
  auto refused = login_open("main_01", "http://localhost/");
  ASSERT_FALSE(refused);
  EXPECT_STREQ(refused.error().code, "url_refused");
  EXPECT_TRUE(login_state("main_01")->open);

  // Finishing the login must come before the explore below: it gives up the claim on the profile,
  // which is checked here, and explore was refused as busy while the window was open.
  ASSERT_TRUE(login_finish("main_01"));
  EXPECT_FALSE(login_state("main_01")->open);
  const auto profile = web::browser_profile_dir("main_01");
  ASSERT_TRUE(profile);
  EXPECT_FALSE(web::channel_browser_claimed(*profile));

  const auto saved = load_session_cookies(*profile);
  ASSERT_TRUE(saved);
  ASSERT_EQ(saved->size(), 1U) << saved->dump();  // the lasting cookie stays in the profile
  const auto& cookie = (*saved)[0];
  EXPECT_EQ(cookie["name"], "sid");
  EXPECT_EQ(cookie["value"], "abc123");
  EXPECT_EQ(cookie["httpOnly"], true);
  // Only these eight keys may be stored. Another one, such as an expiry time, fails the test and
  // is printed by name.
  for (const auto& [key, value] : cookie.items()) {
    EXPECT_TRUE(key == "name" || key == "value" || key == "domain" || key == "path" ||
                key == "secure" || key == "httpOnly" || key == "sameSite" || key == "priority")
        << key;
  }
  // Walks the whole profile tree, subfolders included, comparing file names only: the cookie file
  // must not lie beside the browser's own data.
  const auto leaked = std::filesystem::recursive_directory_iterator(*profile);
  for (const auto& entry : leaked) {
    EXPECT_NE(entry.path().filename(), "zv-session-cookies.json");
  }

  auto explored = explore_open({"main_01", FixtureSite::url("/whoami"), LayoutKind::desktop, {}});
  ASSERT_TRUE(explored) << explored.error().message;
  EXPECT_NE(explored->snapshot.text.find("sid=abc123"), std::string::npos)
      << explored->snapshot.text;
  close_explore_session(explored->session_id);

  // Clearing removes the folder and the saved cookies together. Loading afterwards is a failure,
  // not an empty list, and a second clear still succeeds.
  ASSERT_TRUE(profile_clear("main_01"));
  EXPECT_FALSE(std::filesystem::exists(*profile));
  EXPECT_FALSE(load_session_cookies(*profile));
  EXPECT_TRUE(profile_clear("main_01"));  // nothing left to clear
}

TEST(UrlGuard, ChecksTheLinkThenEveryAddressOfTheName) {
  // Names resolve from this table, not from DNS. inside.example has a public address first and a
  // private one second, so a guard that looked at the first address alone would let it through;
  // nowhere.example resolves to nothing.
  core::http::testing::set_test_host_addresses({{"shop.example", {"203.0.113.40"}},
                                                {"inside.example", {"203.0.113.41", "10.0.0.5"}},
                                                {"nowhere.example", {}}});
  // One link covers the normalising: outer spaces go, the host becomes lower case, the default
  // port 443 and the fragment are dropped. A port that is not the default stays in the origin, and
  // an IPv6 host keeps its brackets.
  auto checked = check_url("  https://Shop.Example:443/a#top ");
  ASSERT_TRUE(checked) << checked.error().message;
  EXPECT_EQ(checked->url, "https://shop.example/a");
  EXPECT_EQ(checked->host, "shop.example");
  EXPECT_EQ(checked->origin, "https://shop.example");
  EXPECT_EQ(check_url("https://shop.example:8443/")->origin, "https://shop.example:8443");
  EXPECT_EQ(check_url("http://[2001:db8::1]/")->host, "[2001:db8::1]");

  struct Case {
    const char* url;
    const char* message;
  };
  const Case cases[] = {
      {"shop.example", "ลิงก์ไม่ถูกต้อง ใส่ลิงก์เต็มที่ขึ้นต้นด้วย https://"},
      {"ftp://shop.example/", "เปิดได้เฉพาะเว็บที่ขึ้นต้นด้วย https:// หรือ http:// เท่านั้น"},
      {"https://me@shop.example/",
       "ห้ามใส่ชื่อผู้ใช้หรือรหัสผ่านไว้ในลิงก์ ให้กด \"เข้าสู่ระบบ\" แล้วล็อกอินในหน้าต่างเบราว์เซอร์เอง"},
      {"http://printer.local/",
       "ไม่อนุญาตให้อัดเว็บในเครื่องหรือในเครือข่ายภายใน (localhost / IP ภายใน) "
       "ใช้เว็บที่เปิดจากอินเทอร์เน็ตเท่านั้น"},
      {"http://172.16.0.1/",
       "ไม่อนุญาตให้อัดเว็บในเครื่องหรือในเครือข่ายภายใน (localhost / IP ภายใน) "
       "ใช้เว็บที่เปิดจากอินเทอร์เน็ตเท่านั้น"},
      {"https://inside.example/", "ชื่อเว็บนี้ชี้ไปที่เครื่องในเครือข่ายภายใน จึงไม่อนุญาตให้อัด"},
      {"https://nowhere.example/", "หาเว็บนี้ไม่เจอ ตรวจชื่อเว็บและการเชื่อมต่ออินเทอร์เน็ต"},
  };
  // The code is the same for each refusal, so the exact message is what tells the reasons apart.
  for (const auto& test : cases) {
    const auto refused = check_url(test.url);
    ASSERT_FALSE(refused) << test.url;
    EXPECT_STREQ(refused.error().code, "url_refused");
    EXPECT_EQ(refused.error().message, test.message) << test.url;
    EXPECT_FALSE(refused.error().detail);
  }
  // The table is shared by the process, so it is emptied here to keep these names out of later
  // tests.
  core::http::testing::clear_test_host_addresses();
}

}  // namespace
}  // namespace zorvik::screenrec
