// The music search against the Openverse fake under its real host name: the request sent, the
// page and its cache, and the cooldown a 429 sets.
#include "sound/music_search.hpp"
#include "core/record.hpp"
#include "sound/sound_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::sound {
namespace {

using nlohmann::json;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Sends searches through MusicSearch to a fake Openverse and looks at both ends: the query string
// that arrives and the page or error that comes back. Tests set the fake's reply first, search,
// and then count the requests received to tell a cached or held answer from a sent one. Time comes
// from clock_, which the tests move by hand to reach the exact end of a cache entry or a cooldown.
// Words differ between searches wherever a cached page would hide the request under test.
class MusicSearching : public testing::SoundTest {
 protected:
  // The order of the arguments is not the order of the fields: the length comes last here but
  // second in MusicQuery, and the braces below fill the fields by position.
  static MusicQuery query(std::string text, MusicKind kind = MusicKind::music,
                          std::uint32_t page = 1, std::uint32_t page_size = 20,
                          MusicLength length = MusicLength::any) {
    return {std::move(text), length, page, page_size, kind};
  }
  // Keeps only calls to the search path, in the order they arrived, so index 1 is the second
  // search sent.
  std::vector<fakes::RecordedRequest> audio_requests() const {
    std::vector<fakes::RecordedRequest> out;
    for (auto& request : openverse_.requests()) {
      if (request.path == "/v1/audio/") {
        out.push_back(std::move(request));
      }
    }
    return out;
  }
  // The count is of the items as sent, before the search filters them.
  static json page_of(std::vector<json> results, int page_count = 1) {
    return {{"result_count", results.size()}, {"page_count", page_count}, {"results", results}};
  }

  OpenverseAudioClient client_{clock_};
  // Must stay below client_, which it is built from: members are constructed in the order they are
  // declared.
  MusicSearch search_{client_};
};

TEST_F(MusicSearching, TheRequestOfEachKind) {
  openverse_.respond(200, page_of({testing::audio_item()}));
  // Outer spaces go and inner runs shrink to one, so "lofi chill" is sent, with the space written
  // as "+".
  const auto music = search_.search(query("  lofi   chill "));
  ASSERT_TRUE(music) << music.error().message;
  ASSERT_EQ(audio_requests().size(), 1u);
  const auto sent = audio_requests()[0];
  EXPECT_EQ(sent.header("Accept"), "application/json");
  EXPECT_EQ(sent.query,
            "q=lofi+chill&license=cc0%2Cpdm%2Cby%2Cby-sa&category=music&mature=false&page=1&"
            "page_size=20");
  EXPECT_EQ(music->results.size(), 1u);
  EXPECT_EQ(music->attribution.text, "ค้นเพลงด้วย Openverse");
  EXPECT_EQ(music->attribution.url, "https://openverse.org/");

  // The length asked for is long, yet "shortest" is sent: for sound effects the choice is
  // overruled. The source takes the place of the category, and by-sa is not among the licences.
  ASSERT_TRUE(search_.search(query("rain", MusicKind::sfx, 1, 20, MusicLength::long_)));
  EXPECT_EQ(audio_requests()[1].query,
            "q=rain&license=cc0%2Cpdm%2Cby&source=freesound&length=shortest&mature=false&page=1&"
            "page_size=20");
  // Values past the limits are pulled back, not refused: page 50 becomes 12 and a size of 100
  // becomes 20.
  ASSERT_TRUE(search_.search(query("rain", MusicKind::music, 50, 100, MusicLength::medium)));
  EXPECT_EQ(audio_requests()[2].params.find("page")->second, "12");
  EXPECT_EQ(audio_requests()[2].params.find("page_size")->second, "20");
  EXPECT_EQ(audio_requests()[2].params.find("length")->second, "medium");

  const auto empty = search_.search(query(" \t "));
  ASSERT_FALSE(empty);
  EXPECT_STREQ(empty.error().code, "invalid_request");
  EXPECT_EQ(empty.error().message, "พิมพ์คำค้นหา หรือเลือกอารมณ์เพลงก่อน");
  // Still three, so the blank search was refused before any request.
  EXPECT_EQ(audio_requests().size(), 3u);

  // 200 Thai letters are kept whole; the 201st goes.
  std::string thai;
  // 201 letters of 3 bytes are 603 bytes; taking off the last 3 leaves the 200 letters expected in
  // the query.
  for (int i = 0; i < 201; ++i) {
    thai += "ก";
  }
  ASSERT_TRUE(search_.search(query(thai)));
  EXPECT_EQ(audio_requests()[3].params.find("q")->second, thai.substr(0, thai.size() - 3));
}

TEST_F(MusicSearching, ThePageItsFilterAndItsCache) {
  json mature =
      testing::audio_item({{"id", "11111111-1111-4111-8111-111111111111"}, {"mature", true}});
  // Has the same id as the first item and only another title. The first one wins, and the repeat
  // is not counted as blocked.
  json duplicate = testing::audio_item({{"title", "Second"}});
  openverse_.respond(200, page_of({testing::audio_item(), duplicate, mature}, 3));
  const auto page = search_.search(query("lofi chill", MusicKind::music, 2));
  ASSERT_TRUE(page);
  EXPECT_EQ(page->results.size(), 1u);
  EXPECT_EQ(page->results[0].title, "Calm Morning");
  EXPECT_EQ(page->blocked, 1u);
  EXPECT_EQ(page->page, 2u);
  EXPECT_EQ(page->page_count, 3u);
  // Openverse's own total, so it stays 3 although one result is left on the page.
  EXPECT_EQ(page->result_count, 3u);
  EXPECT_TRUE(page->has_next);
  EXPECT_FALSE(page->cached);
  // The last of three pages, so nothing follows. It also sends the second request, since the page
  // number is part of the cache key.
  EXPECT_FALSE(search_.search(query("lofi chill", MusicKind::music, 3))->has_next);

  // The same words in other letters within ten minutes: from the cache, no request.
  clock_->advance(seconds(599));
  // Letter case does not matter for the key. The page is now 599 seconds old, and being read does
  // not lengthen its life: one second later it is gone.
  const auto again = search_.search(query("LoFi Chill", MusicKind::music, 2));
  ASSERT_TRUE(again);
  EXPECT_TRUE(again->cached);
  EXPECT_EQ(audio_requests().size(), 2u);
  ASSERT_TRUE(search_.search(query("lofi chill", MusicKind::sfx, 2)));  // another key
  EXPECT_EQ(audio_requests().size(), 3u);
  clock_->advance(seconds(1));  // 600 s: gone
  EXPECT_FALSE(search_.search(query("lofi chill", MusicKind::music, 2))->cached);
  EXPECT_EQ(audio_requests().size(), 4u);

  // An empty reply is a page like any other, and cached.
  openverse_.respond(200, json::object());
  const auto empty = search_.search(query("nothing"));
  ASSERT_TRUE(empty);
  // The reply was an empty object, so the page number and size come from the query and everything
  // else from defaults.
  EXPECT_EQ(core::record::write_text(*empty),
            R"({"results":[],"page":1,"pageSize":20,"pageCount":0,"resultCount":0,)"
            R"("hasNext":false,"blocked":0,"attribution":{"text":"ค้นเพลงด้วย Openverse",)"
            R"("url":"https://openverse.org/"},"cached":false})");
  EXPECT_TRUE(search_.search(query("nothing"))->cached);
}

TEST_F(MusicSearching, AFullCacheDropsItsOldestPage) {
  // Room for two pages only. Storing "three" has to push out "one".
  MusicSearch small(client_, 2);
  openverse_.respond(200, json::object());
  for (const char* words : {"one", "two", "three"}) {
    ASSERT_TRUE(small.search(query(words)));
    // Gives each page its own age, so which one is oldest is not left to chance.
    clock_->advance(seconds(1));
  }
  EXPECT_TRUE(small.search(query("three"))->cached);
  EXPECT_TRUE(small.search(query("two"))->cached);
  // Asked last on purpose: this search stores a new page, which would push out another one and
  // spoil the two checks above.
  EXPECT_FALSE(small.search(query("one"))->cached);
}

TEST_F(MusicSearching, ARateLimitSetsTheCooldown) {
  // Below 120 the wait is named in seconds, from there in minutes: 100000 seconds are 1666.7
  // minutes, named as 1667. The cooldown itself stops at 21600 seconds, though the message names
  // the full wait. Zero still holds for one second. A date or no header at all gives a vague wait
  // and 60 seconds.
  const struct {
    std::optional<std::string> retry_after;
    std::string wait;
    std::string detail_head;
    seconds cooldown;
  } cases[] = {
      {"120", "รอประมาณ 2 นาที", "retry-after 120; HTTP 429: ", seconds(120)},
      {"119", "รอประมาณ 119 วินาที", "retry-after 119; HTTP 429: ", seconds(119)},
      {"+0", "รอประมาณ 1 วินาที", "retry-after 0; HTTP 429: ", seconds(1)},
      {"100000", "รอประมาณ 1667 นาที", "retry-after 100000; HTTP 429: ", seconds(21600)},
      {"Wed, 21 Oct 2026 07:28:00 GMT", "รอสักครู่", "HTTP 429: ", seconds(60)},
      {std::nullopt, "รอสักครู่", "HTTP 429: ", seconds(60)},
  };
  // Numbers the words, so that no search of a later case finds a page stored by an earlier one.
  int words = 0;
  for (const auto& c : cases) {
    std::vector<std::pair<std::string, std::string>> headers;
    if (c.retry_after) {
      headers.emplace_back("Retry-After", *c.retry_after);
    }
    openverse_.script({{429, R"({"detail":"slow down"})", "application/json", headers}});
    const auto refused = search_.search(query("w" + std::to_string(++words)));
    ASSERT_FALSE(refused);
    EXPECT_STREQ(refused.error().code, "rate_limited");
    EXPECT_EQ(refused.error().message, "ค้นหาใน Openverse ถี่เกินไป " + c.wait + " แล้วลองใหม่");
    EXPECT_EQ(refused.error().detail, c.detail_head + R"({"detail":"slow down"})");
    EXPECT_TRUE(refused.error().hint->starts_with("Openverse ให้ค้นแบบไม่ล็อกอินได้ 20 ครั้ง/นาที"));

    // Until the cooldown ends an uncached search fails at once, without a request.
    const std::size_t sent = audio_requests().size();
    // One millisecond before the end the search is still held. The rest is rounded up, which is
    // why the detail says 1s.
    clock_->advance(c.cooldown - milliseconds(1));
    const auto held = search_.search(query("other" + std::to_string(words)));
    ASSERT_FALSE(held);
    EXPECT_STREQ(held.error().code, "rate_limited");
    EXPECT_EQ(held.error().detail, "local cooldown 1s (no request sent)");
    EXPECT_EQ(audio_requests().size(), sent);
    // The cooldown is over at its exact end, not one step later. The search that now succeeds also
    // shows that the next case starts without one.
    clock_->advance(milliseconds(1));
    openverse_.respond(200, json::object());
    EXPECT_TRUE(search_.search(query("after" + std::to_string(words))));
  }

  // 37.2 seconds left: the wait is named 38.
  openverse_.script({{429, "", "application/json", {{"Retry-After", "60"}}}});
  ASSERT_FALSE(search_.search(query("busy")));
  // Rounding down would name a wait after which a search is still held.
  clock_->advance(milliseconds(22'800));
  const auto held = search_.search(query("busier"));
  ASSERT_FALSE(held);
  EXPECT_EQ(held.error().message, "ค้นหาใน Openverse ถี่เกินไป รอประมาณ 38 วินาที แล้วลองใหม่");
  EXPECT_EQ(held.error().detail, "local cooldown 38s (no request sent)");
}

TEST_F(MusicSearching, RefusedAndUnreadableReplies) {
  // 400 and 404 have messages of their own; 402 and 500 share the general one.
  const struct {
    int status;
    const char* code;
    const char* message;
  } cases[] = {
      {400, "bad_request", "Openverse ไม่รับคำค้นนี้ ลองเปลี่ยนคำค้นหา"},
      {404, "not_found", "ไม่พบเพลงนี้ใน Openverse แล้ว (อาจถูกลบหรือย้าย) ลองเลือกเพลงอื่น"},
      {402, "provider_error", "Openverse ขัดข้องชั่วคราว ลองใหม่อีกครั้ง"},
      {500, "provider_error", "Openverse ขัดข้องชั่วคราว ลองใหม่อีกครั้ง"},
  };
  for (const auto& c : cases) {
    // The body is 400 letters long and the detail keeps the first 300.
    openverse_.script({{c.status, std::string(400, 'e'), "text/plain"}});
    const auto refused = search_.search(query("q" + std::to_string(c.status)));
    ASSERT_FALSE(refused);
    EXPECT_STREQ(refused.error().code, c.code);
    EXPECT_EQ(refused.error().message, c.message);
    EXPECT_EQ(refused.error().detail,
              "HTTP " + std::to_string(c.status) + ": " + std::string(300, 'e'));
    // The hint belongs to the rate limit alone. These replies start no cooldown either, or the
    // next case would be answered with "rate_limited".
    EXPECT_FALSE(refused.error().hint);
  }
  // Valid JSON with a number where the list belongs, so a good status is not enough.
  openverse_.script({{200, R"({"results": 5})"}});
  const auto unreadable = search_.search(query("broken"));
  ASSERT_FALSE(unreadable);
  EXPECT_STREQ(unreadable.error().code, "provider_error");
  EXPECT_EQ(unreadable.error().message, "Openverse ตอบกลับในรูปแบบที่อ่านไม่ได้ ลองใหม่อีกครั้ง");
  EXPECT_TRUE(unreadable.error().detail);
  // A page past the 2 MiB a reply is read to is as unreadable, and asked for once.
  const std::size_t asked = audio_requests().size();
  openverse_.script({{200, R"({"results":[)" + std::string(33 * 1024 * 1024, ' ')}});
  const auto oversized = search_.search(query("oversized"));
  ASSERT_FALSE(oversized);
  EXPECT_STREQ(oversized.error().code, "provider_error");
  EXPECT_EQ(oversized.error().message, "Openverse ตอบกลับในรูปแบบที่อ่านไม่ได้ ลองใหม่อีกครั้ง");
  EXPECT_EQ(audio_requests().size(), asked + 1);
  // Failures are not cached.
  openverse_.respond(200, json::object());
  // The same words failed above. A fresh, successful page shows that the failure was not kept
  // under their key.
  EXPECT_FALSE(search_.search(query("broken"))->cached);
}

}  // namespace
}  // namespace zorvik::sound
