// The stock search against the catalogue fakes: what each catalogue is sent, the cache and its
// expiry, the request spacing, the retry rule, the key checks, and keys kept out of errors. The
// clock is the test's: waits move it instead of sleeping.
#include "broll/search.hpp"
#include "broll/broll_test_support.hpp"

#include <nlohmann/json.hpp>

namespace zorvik::broll {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using testing::ManualClock;

class SearchTest : public testing::BrollTest {
 protected:
  // Only text, source and kind are set; the rest keep the defaults of SearchQuery, which the cache
  // key checked in PagesAreCachedUntilTheyExpire shows: Portrait, no minimum duration, page 1, 24
  // per page.
  core::Result<SearchPage> search(std::string text, std::string source,
                                  MediaKind kind = MediaKind::video) {
    SearchQuery query;
    query.query = std::move(text);
    query.source = std::move(source);
    query.kind = kind;
    return search_.search(query);
  }

  // Must stay declared above search_: members are built in declaration order, and search_ is given
  // this pointer. Both hold the same clock, so an advance() here is what the search sees.
  std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
  StockSearch search_{clock_};
};

// A multimap lets a test compare the whole parameter set at once, in any order, so an extra or
// repeated parameter fails as surely as a missing one.
std::multimap<std::string, std::string> params(
    std::initializer_list<std::pair<const std::string, std::string>> list) {
  return {list};
}

TEST_F(SearchTest, EachCatalogueGetsItsOwnRequest) {
  // The blanks and newline around the stored key must be gone by the time it is sent; the
  // Authorization check below compares with the bare key.
  store_key("key.pexels", " " + pexels_.key() + " \n");
  store_key("key.pixabay", pixabay_.key());
  SearchQuery query;
  // Each field is out of range or untidy on purpose. The text must arrive as "night sky", page 500
  // and per_page 200 must come down to what each catalogue accepts, and the negative duration must
  // add no parameter.
  query.query = "  night   sky ";
  query.page = 500;
  query.per_page = 200;
  query.min_duration_sec = -5;
  query.orientation = Orientation::square;
  for (const char* source : {" PEXELS ", "pixabay", "openverse", "wikimedia"}) {
    query.source = source;
    ASSERT_TRUE(search_.search(query)) << source;
  }

  const auto pexels = pexels_.requests();
  ASSERT_EQ(pexels.size(), 1u);
  EXPECT_EQ(pexels[0].method, "GET");
  EXPECT_EQ(pexels[0].host, "api.pexels.com");
  EXPECT_EQ(pexels[0].path, "/v1/videos/search");
  // The full string is compared, so order counts too: page 500 is sent as 100 and per_page 200 as
  // 80.
  EXPECT_EQ(pexels[0].query, "query=night+sky&orientation=square&size=medium&page=100&per_page=80");
  EXPECT_EQ(pexels[0].header("Authorization"), pexels_.key());
  EXPECT_TRUE(pexels[0].header("User-Agent").starts_with("Zorvik/"));

  const auto pixabay = pixabay_.requests();
  ASSERT_EQ(pixabay.size(), 1u);
  EXPECT_EQ(pixabay[0].path, "/api/videos/");
  // Here the key travels in the address, which is why the Authorization header has to be empty.
  // The square orientation is not passed on to this catalogue.
  EXPECT_EQ(pixabay[0].query,
            "key=" + pixabay_.key() +
                "&q=night+sky&video_type=film&safesearch=true&page=100&per_page=80");
  EXPECT_EQ(pixabay[0].header("Authorization"), "");

  const auto openverse = openverse_.requests();
  ASSERT_EQ(openverse.size(), 1u);
  EXPECT_EQ(openverse[0].path, "/v1/images/");
  // The same query shrinks further here: page 12 at 20 per page ends at result 12 x 20 = 240.
  EXPECT_EQ(openverse[0].params, params({{"q", "night sky"},
                                         {"license", "cc0,pdm,by,by-sa"},
                                         {"excluded_source", "wikimedia"},
                                         {"mature", "false"},
                                         {"aspect_ratio", "square"},
                                         {"page", "12"},
                                         {"page_size", "20"}}));

  const auto wikimedia = wikimedia_.requests();
  ASSERT_EQ(wikimedia.size(), 1u);
  EXPECT_EQ(wikimedia[0].path, "/w/api.php");
  EXPECT_EQ(wikimedia[0].params.find("gsrsearch")->second, "night sky filetype:video");
  // 2970 is 99 x 30, the results that page 100 skips at 30 per page: this catalogue is given an
  // offset instead of a page number.
  EXPECT_EQ(wikimedia[0].params.find("gsroffset")->second, "2970");
}

TEST_F(SearchTest, PagesAreCachedUntilTheyExpire) {
  store_key("key.pexels", pexels_.key());
  store_key("key.pixabay", pixabay_.key());
  pexels_.respond(200, {{"page", 1}, {"per_page", 24}, {"videos", json::array()}});
  const auto first = search("City Night", "pexels");
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_FALSE(first->cached);
  EXPECT_EQ(first->rate_limit_remaining, 19500u);

  // From now on a real request would bring back 1, so the 19500 seen below can only come from the
  // stored page.
  pexels_.set_rate_limit_remaining("1");
  const auto again = search("city   night", "pexels");
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->cached);
  EXPECT_EQ(again->rate_limit_remaining, 19500u);  // the stored page's
  EXPECT_EQ(pexels_.requests().size(), 1u);

  // A page lives 600 seconds: at 599 it is still served, at 600 it is gone. The hit at 599 must
  // not extend its life, or the search one second later would be cached as well.
  clock_->advance(599s);
  EXPECT_TRUE(search("city night", "pexels")->cached);
  clock_->advance(1s);
  EXPECT_FALSE(search("city night", "pexels")->cached);
  EXPECT_EQ(pexels_.requests().size(), 2u);
  // A style only Pixabay reads shares the entry of "real" on the other catalogues.
  SearchQuery vector;
  // No source is set, which means Pexels, and the page stored by the miss just above is the one
  // that answers. Without that second request there would be no live entry to share.
  vector.query = "city night";
  vector.style = FootageStyle::vector;
  EXPECT_TRUE(search_.search(vector)->cached);
  // Called directly, the key function writes the style it is given, so the sharing checked above
  // depends on search() settling the style before it looks the page up.
  EXPECT_EQ(search_cache_key("pexels", vector), "pexels|city night|Portrait|0.0|1|24|Vector");

  ASSERT_TRUE(search("beach", "pixabay"));
  // Pixabay pages live a full day: 86,399 seconds is the last one served from the cache, 86,400
  // the first that asks again.
  clock_->advance(86'399s);
  EXPECT_TRUE(search("beach", "pixabay")->cached);
  clock_->advance(1s);
  EXPECT_FALSE(search("beach", "pixabay")->cached);
  EXPECT_EQ(pixabay_.requests().size(), 2u);
}

TEST_F(SearchTest, OpenverseRequestsAreSpacedThreeSecondsApart) {
  ASSERT_TRUE(search("fox", "openverse"));
  ASSERT_TRUE(search("owl", "openverse"));
  ASSERT_TRUE(search("owl", "wikimedia"));
  // One wait for three searches: the first Openverse request has nothing to wait for, the second
  // waits the full 3000 ms because no time has passed, and Wikimedia is not held back by
  // Openverse's spacing.
  EXPECT_EQ(clock_->waits(), (std::vector<std::chrono::milliseconds>{3000ms}));
  // Ten seconds is more than the three-second gap, so the next request goes out with no new wait.
  clock_->advance(10s);
  ASSERT_TRUE(search("bear", "openverse"));
  EXPECT_EQ(clock_->waits().size(), 1u);
}

TEST_F(SearchTest, ARefusalIsRetriedOnceOnlyWhenTheCatalogueFailed) {
  store_key("key.pexels", pexels_.key());
  pexels_.script({{503, "busy"}, {200, R"({"videos":[]})"}});
  const auto recovered = search("a", "pexels");
  ASSERT_TRUE(recovered) << recovered.error().message;
  EXPECT_EQ(pexels_.requests().size(), 2u);
  EXPECT_EQ(clock_->waits(), (std::vector<std::chrono::milliseconds>{600ms}));

  // The third reply is there to stay unused: a second retry would reach it and turn this failure
  // into a page. Two requests on top of the earlier two make 4, and the error quotes the last
  // body, not the first.
  pexels_.script({{503, "busy"}, {503, "still busy"}, {200, R"({"videos":[]})"}});
  const auto failed = search("b", "pexels");
  ASSERT_FALSE(failed);
  EXPECT_STREQ(failed.error().code, "provider_error");
  EXPECT_EQ(failed.error().detail, "HTTP 503: still busy");
  EXPECT_EQ(pexels_.requests().size(), 4u);

  // A 429 is reported at once. The count goes from 4 to 5, so there was no second try, unlike the
  // 503 above.
  pexels_.script({{429, "slow"}});
  EXPECT_STREQ(search("c", "pexels").error().code, "rate_limited");
  EXPECT_EQ(pexels_.requests().size(), 5u);
  // Failures are never cached: the next search asks again.
  EXPECT_FALSE(search("b", "pexels")->cached);
  EXPECT_EQ(pexels_.requests().size(), 6u);
}

// A reply far past what a client reads (33 MiB here) is the catalogue's own unreadable answer:
// not a connection that failed, and not asked for again.
TEST_F(SearchTest, AnOversizedReplyIsTheCataloguesUnreadableAnswer) {
  store_key("key.pexels", pexels_.key());
  store_key("key.pixabay", pixabay_.key());
  // The body starts like a valid answer and then runs on in spaces without closing the list, so
  // neither a bad status nor an odd first byte explains the error.
  const std::string huge = R"({"videos":[)" + std::string(33 * 1024 * 1024, ' ');
  const struct {
    const char* source;
    fakes::ProviderFake* fake;
    const char* message;
  } cases[] = {
      {"pexels", &pexels_, "อ่านผลค้นหาจาก Pexels ไม่ได้ ลองใหม่อีกครั้ง"},
      {"pixabay", &pixabay_, "อ่านผลค้นหาจาก Pixabay ไม่ได้ ลองใหม่อีกครั้ง"},
      {"openverse", &openverse_, "อ่านผลค้นหาจาก Openverse ไม่ได้ ลองใหม่อีกครั้ง"},
      {"wikimedia", &wikimedia_, "อ่านผลค้นหาจาก Wikimedia Commons ไม่ได้ ลองใหม่อีกครั้ง"},
  };
  for (const auto& c : cases) {
    c.fake->script({{200, huge}});
    // The same text can be used for every source because the source is part of the cache key, and
    // each fake therefore sees its own first request.
    const auto result = search("oversized", c.source);
    ASSERT_FALSE(result) << c.source;
    EXPECT_STREQ(result.error().code, "decode") << c.source;
    EXPECT_EQ(result.error().message, c.message);
    EXPECT_EQ(c.fake->requests().size(), 1u) << c.source << " is not asked again";
  }
}

TEST_F(SearchTest, KeysAndQueriesAreCheckedBeforeAnyRequest) {
  // The rows also fix the order of the checks. An empty text with Pexels reports the missing key,
  // so the key comes before the text; Openverse needs no key, so blank text gets through to the
  // text check. An empty source means Pexels, and an unknown one is named in lower case.
  const struct {
    std::string query;
    std::string source;
    const char* code;
    std::string message;
  } cases[] = {
      {"", "pexels", "no_key", "ยังไม่มี key ของ Pexels — ใส่ได้ที่ ตั้งค่า → แหล่ง AI (ฟรี)"},
      {"a", "", "no_key", "ยังไม่มี key ของ Pexels — ใส่ได้ที่ ตั้งค่า → แหล่ง AI (ฟรี)"},
      {"a", "pixabay", "no_key", "ยังไม่มี key ของ Pixabay — ใส่ได้ที่ ตั้งค่า → แหล่ง AI → B-roll (ฟรี)"},
      {"a", "YouTube", "invalid_request", "ไม่รู้จักแหล่งภาพ youtube"},
      {" \t ", "openverse", "invalid_request", "พิมพ์คำค้นหาก่อน"},
  };
  for (const auto& c : cases) {
    const auto page = search(c.query, c.source);
    ASSERT_FALSE(page) << c.source;
    EXPECT_STREQ(page.error().code, c.code) << c.source;
    EXPECT_EQ(page.error().message, c.message) << c.source;
  }
  // A key of nothing but blanks counts as no key, so it must not lead to a request.
  store_key("key.pexels", "   ");
  EXPECT_STREQ(search("a", "pexels").error().code, "no_key");
  EXPECT_TRUE(pexels_.requests().empty());
  EXPECT_TRUE(pixabay_.requests().empty());

  // Each of these letters takes three bytes in UTF-8, so 100 of them are 300 bytes. That this
  // passes and 101 letters fail shows the limit counts characters, not bytes.
  std::string thai;
  for (int i = 0; i < 100; ++i) {
    thai += "ก";
  }
  const int calls = keys_->call_count();
  EXPECT_TRUE(search(thai, "openverse"));
  EXPECT_EQ(search(thai + "ก", "openverse").error().message, "คำค้นหายาวเกินไป (สูงสุด 100 ตัวอักษร)");
  EXPECT_EQ(keys_->call_count(), calls);  // Openverse never reads the credential store

  // A store that cannot be read must not look like a missing key: the code is "keychain", the user
  // gets a fixed message, and the backend's own words go into the detail.
  keys_->fail(secrets::current_service(), secrets::MemorySecretBackend::Operation::get,
              "the keyring is locked");
  const auto locked = search("a", "pexels");
  EXPECT_STREQ(locked.error().code, "keychain");
  EXPECT_EQ(locked.error().message, "อ่าน key จากเครื่องไม่ได้");
  EXPECT_EQ(locked.error().detail, "the keyring is locked");
}

TEST_F(SearchTest, TheKeyInAnAddressNeverReachesAnError) {
  // The space and the slash make the key look different once it is encoded in an address. The
  // reply below holds both forms, the raw target and the decoded parameter, and neither may
  // survive in the error.
  store_key("key.pixabay", "secret key/1");
  // This catalogue takes any key and echoes the address it was asked.
  pixabay_.server().get(
      "/api/videos/", [](const fakes::FakeRequest& request, fakes::FakeResponse& response) {
        response.status = 500;
        response.set_content(
            "failed: /api/videos/?" + request.target + " key " + request.get_param_value("key"),
            "text/plain");
      });
  const auto page = search("a", "pixabay");
  ASSERT_FALSE(page);
  ASSERT_TRUE(page.error().detail);
  EXPECT_EQ(page.error().detail->find("secret"), std::string::npos) << *page.error().detail;
  // The marker proves that the key was replaced inside the text, not that the whole detail was
  // dropped.
  EXPECT_NE(page.error().detail->find("[key]"), std::string::npos);
}

TEST_F(SearchTest, AKeyedSearchFollowsNoRedirect) {
  // The key rides in a header (Pexels) or in the address (Pixabay): a redirect would take it,
  // with the user's query, to the host it names.
  store_key("key.pexels", pexels_.key());
  store_key("key.pixabay", pixabay_.key());
  // The target is a running fake that records its requests, so a followed redirect would show up
  // in the empty check at the end.
  const std::string target = media_.server().url("/steal?key=" + pixabay_.key());
  pexels_.server().get(".*", fakes::FakeHttpsServer::redirect(target, 307));
  pixabay_.server().get(".*", fakes::FakeHttpsServer::redirect(target, 302));
  for (const char* source : {"pexels", "pixabay"}) {
    const auto page = search("night sky", source);
    ASSERT_FALSE(page) << source;
    EXPECT_STREQ(page.error().code, "provider_error") << source;
  }
  EXPECT_TRUE(media_.server().requests().empty());
}

TEST_F(SearchTest, AFullCacheMakesRoomByTheEarliestExpiry) {
  // The rule of the 300-page cache, on a cache of three pages.
  StockSearch small(clock_, 3);
  SearchQuery query;
  query.source = "wikimedia";
  const auto search_small = [&](std::string text) {
    query.query = std::move(text);
    return small.search(query);
  };
  for (const char* text : {"q0", "q1", "q2"}) {
    ASSERT_TRUE(search_small(text));
  }
  EXPECT_EQ(small.cached_pages(), 3u);
  // The fourth page pushes out one of the three, so the count stays at 3. The checks below show
  // that it was q0, the first one stored.
  ASSERT_TRUE(search_small("one more"));
  EXPECT_EQ(small.cached_pages(), 3u);
  // q1 has to be asked before q0: a hit changes nothing, while asking for q0 stores it again and
  // would push out another page first.
  EXPECT_TRUE(search_small("q1")->cached);
  const auto requests = wikimedia_.requests().size();
  EXPECT_FALSE(search_small("q0")->cached);
  EXPECT_EQ(wikimedia_.requests().size(), requests + 1);
}

}  // namespace
}  // namespace zorvik::broll
