// The guarded fetch against a fake brand site reached under its real names: redirects hop by
// hop under the guard, statuses, content types, the caps of each kind and the time limit.
#include "web/web_fetch.hpp"
#include "fakes/brand/fake_brand_site.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::web {
namespace {

using fakes::FakeBrandSite;
using fakes::FakeHttpsServer;

constexpr std::string_view kHtml = "text/html";

class WebFetch : public ::testing::Test {
 protected:
  FakeBrandSite site;
  fakes::ScopedBrandSite routing{site};

  // `count` redirects from "/<name>/0" to the page "/<name>/<count>".
  void chain(const std::string& name, int count) {
    for (int hop = 0; hop < count; ++hop) {
      // Relative and absolute locations, across the site's two names.
      const std::string next = "/" + name + "/" + std::to_string(hop + 1);
      site.redirect("/" + name + "/" + std::to_string(hop),
                    hop % 2 == 0 ? next : FakeBrandSite::url(next, FakeBrandSite::kCdn),
                    hop == 0 ? 301 : 307);
    }
    site.serve("/" + name + "/" + std::to_string(count), "<p>end</p>", std::string(kHtml));
  }
};

TEST_F(WebFetch, FiveRedirectsAreFollowedAndASixthIsNot) {
  chain("five", 5);
  const auto fetched = web_fetch(FakeBrandSite::url("/five/0#top"), FetchKind::page);
  ASSERT_TRUE(fetched) << fetched.error();
  EXPECT_EQ(fetched->url, FakeBrandSite::url("/five/5", FakeBrandSite::kCdn));
  EXPECT_EQ(fetched->body, "<p>end</p>");
  const auto requests = site.requests();
  ASSERT_EQ(requests.size(), 6u);
  EXPECT_EQ(requests[1].host, FakeBrandSite::kHost);
  EXPECT_EQ(requests[2].host, FakeBrandSite::kCdn);
  EXPECT_EQ(requests[0].header("Accept"), "text/html,application/xhtml+xml;q=0.9,*/*;q=0.1");
  EXPECT_TRUE(requests[0].header("User-Agent").starts_with("Mozilla/5.0 (compatible; Zorvik/"));
  EXPECT_TRUE(requests[0].header("User-Agent").ends_with("; brand kit import)"));

  chain("six", 6);
  EXPECT_EQ(web_fetch(FakeBrandSite::url("/six/0"), FetchKind::page).error(),
            "เว็บส่งต่อหลายทอดเกินไป");
  EXPECT_EQ(site.requests().size(), 12u) << "no seventh request";
  // The sixth reply's target is still read first.
  chain("broken", 5);
  site.redirect("/broken/5", "http://[::1");
  EXPECT_EQ(web_fetch(FakeBrandSite::url("/broken/0"), FetchKind::page).error(),
            "เว็บส่งต่อไปที่ลิงก์ที่ไม่ถูกต้อง");
}

TEST_F(WebFetch, EveryHopPassesTheGuard) {
  site.redirect("/to-loopback", "http://127.0.0.1/admin");
  site.redirect("/to-intranet", FakeBrandSite::url("/x", FakeBrandSite::kHalfPrivate));
  site.redirect("/to-ftp", "ftp://brand.example/file");
  EXPECT_EQ(web_fetch(FakeBrandSite::url("/to-loopback"), FetchKind::page).error(),
            "ไม่อนุญาตให้อัดเว็บในเครื่องหรือในเครือข่ายภายใน (localhost / IP ภายใน) "
            "ใช้เว็บที่เปิดจากอินเทอร์เน็ตเท่านั้น");
  EXPECT_EQ(web_fetch(FakeBrandSite::url("/to-intranet"), FetchKind::page).error(),
            "ชื่อเว็บนี้ชี้ไปที่เครื่องในเครือข่ายภายใน จึงไม่อนุญาตให้ดึงข้อมูล");
  EXPECT_EQ(web_fetch(FakeBrandSite::url("/to-ftp"), FetchKind::page).error(),
            "เปิดได้เฉพาะเว็บที่ขึ้นต้นด้วย https:// หรือ http:// เท่านั้น");
  for (const auto& request : site.requests()) {
    EXPECT_NE(request.host, FakeBrandSite::kHalfPrivate);
  }
  EXPECT_EQ(web_fetch("https://nowhere.invalid/", FetchKind::page).error(),
            "หาเว็บนี้ไม่เจอ ตรวจชื่อเว็บและการเชื่อมต่ออินเทอร์เน็ต");
}

TEST_F(WebFetch, StatusesAndLocations) {
  site.server().get("/not-modified", FakeHttpsServer::reply(304, ""));
  site.server().get("/thai-location", [](const fakes::FakeRequest&, fakes::FakeResponse& response) {
    response.status = 302;
    response.set_header("Location", "/หน้า");
  });
  site.server().get("/missing", FakeHttpsServer::reply(404, "no", "text/html"));
  site.server().get("/broken", FakeHttpsServer::reply(500, "oops", "text/html"));
  const struct {
    std::string path;
    std::string text;
  } cases[] = {
      {"/not-modified", "เว็บส่งต่อไปที่อื่นแต่ไม่บอกที่อยู่"},
      {"/thai-location", "เว็บส่งต่อไปที่อื่นแต่ไม่บอกที่อยู่"},
      {"/missing", "เว็บตอบกลับ 404 — เปิดหน้านี้ไม่ได้"},
      {"/broken", "เว็บตอบกลับ 500 — เปิดหน้านี้ไม่ได้"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(web_fetch(FakeBrandSite::url(c.path), FetchKind::page).error(), c.text) << c.path;
  }
}

TEST_F(WebFetch, ContentTypesOfEachKind) {
  site.serve("/page", "<html/>", "Text/HTML; Charset=ISO-8859-1");
  site.serve("/bytes", "<html/>", "application/octet-stream");
  site.serve("/picture", "\x89PNG", "image/png");
  site.serve("/plain.css", "a{}", "text/plain");
  site.serve("/error-page", "<html/>", "text/html");
  const struct {
    std::string path;
    FetchKind kind;
    std::string refusal;  // empty: fetched
  } cases[] = {
      {"/page", FetchKind::page, ""},
      {"/bytes", FetchKind::page, ""},
      {"/bytes", FetchKind::css, ""},
      {"/bytes", FetchKind::image, ""},
      {"/picture", FetchKind::page, "ลิงก์นี้ไม่ใช่หน้าเว็บ (HTML)"},
      {"/picture", FetchKind::image, ""},
      {"/plain.css", FetchKind::css, ""},
      {"/page", FetchKind::css, "ไม่ใช่ไฟล์ CSS"},
      {"/error-page", FetchKind::image, "ไม่ใช่ไฟล์รูป"},
  };
  for (const auto& c : cases) {
    const auto fetched = web_fetch(FakeBrandSite::url(c.path), c.kind);
    if (c.refusal.empty()) {
      EXPECT_TRUE(fetched) << c.path << ": " << fetched.error();
    } else {
      EXPECT_EQ(fetched.error(), c.refusal) << c.path;
    }
  }
}

TEST_F(WebFetch, TheCapsOfEachKind) {
  const std::string four_mib(4 * 1'048'576, 'h');
  site.serve("/long-page", four_mib, std::string(kHtml), false);
  site.serve("/declared-page", four_mib, std::string(kHtml), true);
  const auto cut = web_fetch(FakeBrandSite::url("/long-page"), FetchKind::page);
  ASSERT_TRUE(cut) << cut.error();
  EXPECT_EQ(cut->body.size(), 3'145'728u);
  EXPECT_EQ(web_fetch(FakeBrandSite::url("/declared-page"), FetchKind::page).error(),
            "ไฟล์จากเว็บใหญ่เกิน 3 MB");

  site.serve("/exact.png", std::string(5'242'880, 'i'), "image/png");
  site.serve("/over.png", std::string(5'242'881, 'i'), "image/png");
  site.serve("/over-chunked.png", std::string(5'242'881, 'i'), "image/png", false);
  site.serve("/over.css", std::string(2'097'153, 'c'), "text/css", false);
  EXPECT_EQ(web_fetch(FakeBrandSite::url("/exact.png"), FetchKind::image)->body.size(), 5'242'880u);
  EXPECT_EQ(web_fetch(FakeBrandSite::url("/over.png"), FetchKind::image).error(),
            "ไฟล์จากเว็บใหญ่เกิน 5 MB");
  EXPECT_EQ(web_fetch(FakeBrandSite::url("/over-chunked.png"), FetchKind::image).error(),
            "ไฟล์จากเว็บใหญ่เกิน 5 MB");
  EXPECT_EQ(web_fetch(FakeBrandSite::url("/over.css"), FetchKind::css).error(),
            "ไฟล์จากเว็บใหญ่เกิน 2 MB");
}

TEST_F(WebFetch, ASilentSiteRunsOutOfTime) {
  site.server().get("/silent", site.server().silent());
  site.server().get("/stalled", site.server().stall("<html>", 1000));
  const FetchLimits limits{.total = std::chrono::milliseconds(500)};
  EXPECT_EQ(web_fetch(FakeBrandSite::url("/silent"), FetchKind::page, limits).error(),
            "เว็บตอบช้าเกินไป ลองใหม่อีกครั้ง");
  EXPECT_EQ(web_fetch(FakeBrandSite::url("/stalled"), FetchKind::page, limits).error(),
            "อ่านข้อมูลจากเว็บไม่ครบ ลองใหม่อีกครั้ง");
  site.server().release_held();
}

}  // namespace
}  // namespace zorvik::web
