// Statistics of posted videos from the fakes of the YouTube Data and Analytics APIs and TikTok's
// video query.
#include "social/stats.hpp"
#include "core/clock.hpp"
#include "social/client/social_client.hpp"
#include "social_fixture.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::social {
namespace {

using nlohmann::json;

// These tests call social_stats with a connected account and read the outcome from two sides: the
// records it returns and the requests the fake server logged. An account is connected through the
// fixture first, the videos and analytics the platform should know are loaded into the fake, and
// failures are queued just before the call they should hit. For YouTube, one Data API request
// finds the videos, and a report is then asked for the ones found. For TikTok, the ids go out in
// batches to a single query endpoint. Records come back in the order of the ids asked for, also
// for videos the platform doesn't know.
class StatsTest : public SocialTest {};

TEST_F(StatsTest, YouTubeJoinsTheDataApiAndAnalyticsForTheVideosItFound) {
  const std::string id = connect_directly(SocialPlatform::youtube, google_scopes());
  // YouTube's counts arrive as text. "+7" is read as 7, while "-1" is no possible count and
  // becomes null instead of failing the record.
  fake_.add_youtube_video(
      {{"id", "vid-1"},
       {"statistics", {{"viewCount", "12345"}, {"likeCount", "+7"}, {"commentCount", "-1"}}},
       {"contentDetails", {{"duration", "PT1M5S"}}}});
  fake_.add_youtube_video({{"id", "vid-3"}, {"statistics", {{"viewCount", "1"}}}});
  // The row follows the order of the metrics in the report request: views, average seconds,
  // average percentage, shares. The 12 views here lose to the Data API's 12345, and 3.9 shares are
  // cut down to 3.
  fake_.set_analytics_row("vid-1", {12, 30.5, 45.25, 3.9});
  // The queued failure hits the next report. Reports follow the order of the ids asked for, so it
  // meets vid-3 and leaves vid-1 its row.
  fake_.fail_next("/v2/reports", 403, {{"error", {{"errors", {{{"reason", "forbidden"}}}}}}});

  // The spaces around the account id and around vid-1 must be trimmed, or neither would match. The
  // start date is no day of the calendar, yet it reaches the report request unchanged.
  const auto stats = social_stats(*client_, "  " + id, SocialPlatform::youtube,
                                  {"vid-3", " vid-1 ", "vid-2"}, "2024-02-30");
  ASSERT_TRUE(stats) << stats.error().message;
  ASSERT_EQ(stats->size(), 3U);
  const json written = json::parse(core::record::write(*stats).dump());
  // The time comes from the first record and is then expected in the second, so the records of one
  // call must share one timestamp.
  const auto at = written[0]["at"];
  EXPECT_EQ(written[1], (json{{"id", "vid-1"},
                              {"views", 12345},
                              {"likes", 7},
                              {"comments", nullptr},
                              {"shares", 3},
                              {"avgViewSec", 30.5},
                              {"avgViewPct", 45.25},
                              {"durationSec", 65.0},
                              {"at", at},
                              {"missing", false}}));
  // The first report failed (403): its record keeps nulls and the call succeeds.
  EXPECT_EQ(written[0]["shares"], nullptr);
  EXPECT_EQ(written[0]["views"], 1);
  EXPECT_EQ(written[2]["missing"], true);
  EXPECT_EQ(written[2]["views"], nullptr);

  const auto videos = fake_.requests_to("/youtube/v3/videos");
  ASSERT_EQ(videos.size(), 1U);
  // The comma between the parts stays literal, while the commas between the ids are escaped as
  // %2C. The three ids share one request.
  EXPECT_EQ(videos[0].query, "part=statistics,contentDetails&id=vid-3%2Cvid-1%2Cvid-2");
  const auto reports = fake_.requests_to("/v2/reports");
  ASSERT_EQ(reports.size(), 2U);  // the missing video gets none
  EXPECT_EQ(reports[1].query, "ids=channel%3D%3DMINE&startDate=2024-02-30&endDate=" +
                                  utc_date(core::now_unix_secs()) +
                                  "&metrics=views,averageViewDuration,averageViewPercentage,shares"
                                  "&filters=video%3D%3Dvid-1");
}

TEST_F(StatsTest, YouTubeWithoutAnalyticsAccessAsksOnlyTheDataApi) {
  const std::string id =
      connect_directly(SocialPlatform::youtube, "https://www.googleapis.com/auth/youtube.upload");
  fake_.add_youtube_video({{"id", "a"}, {"statistics", {{"viewCount", "5"}}}});
  // The scope granted above covers uploads, not analytics, so shares stay empty and no report is
  // attempted.
  const auto stats = social_stats(*client_, id, SocialPlatform::youtube, {"a"}, std::nullopt);
  ASSERT_TRUE(stats);
  EXPECT_EQ((*stats)[0].views, 5U);
  EXPECT_EQ((*stats)[0].shares, std::nullopt);
  EXPECT_TRUE(fake_.requests_to("/v2/reports").empty());

  // An empty id and one with a space inside are both dropped. With no id left the answer is an
  // empty list, even for an account that was never connected, and the request count below stays at
  // 1.
  EXPECT_TRUE(
      social_stats(*client_, "yt-unknown", SocialPlatform::youtube, {"", "a b"}, std::nullopt)
          ->empty());
  EXPECT_TRUE(fake_.requests_to("/youtube/v3/videos").size() == 1U);
}

TEST_F(StatsTest, TikTokMatchesIdsOfAnyTypeAndTakesOnlyWholeCounts) {
  const std::string id = connect_directly(SocialPlatform::tiktok);
  // The id is a number here but text in the request. It is beyond what a double holds exactly: at
  // this size doubles lie 1024 apart, so a detour through one would make the ids ending in 2 and 9
  // equal. The text "10" and the fraction 1.5 are both refused as counts, though YouTube's counts
  // are text.
  fake_.add_tiktok_video({{"id", 7300000000000000002ULL},
                          {"view_count", "10"},
                          {"like_count", 4},
                          {"comment_count", 1.5},
                          {"share_count", 2},
                          {"duration", 12.5}});
  const auto stats = social_stats(*client_, id, SocialPlatform::tiktok,
                                  {"7300000000000000002", "7300000000000000009"}, std::nullopt);
  ASSERT_TRUE(stats) << stats.error().message;
  EXPECT_EQ((*stats)[0].views, std::nullopt);
  EXPECT_EQ((*stats)[0].likes, 4U);
  EXPECT_EQ((*stats)[0].comments, std::nullopt);
  EXPECT_EQ((*stats)[0].shares, 2U);
  // A duration may be fractional, unlike the counts.
  EXPECT_EQ((*stats)[0].duration_sec, 12.5);
  EXPECT_FALSE((*stats)[0].missing);
  EXPECT_TRUE((*stats)[1].missing);
  EXPECT_EQ(fake_.requests_to("/v2/video/query/").at(0).body,
            R"({"filters":{"video_ids":["7300000000000000002","7300000000000000009"]}})");

  // 25 ids go in two batches; an error in the second fails the whole call.
  std::vector<std::string> many(25, "7300000000000000002");
  // The reply has status 200, so the error must be recognised by the code in its body. The 25 ids
  // are all equal and still need a second request, so repeats are not merged before batching.
  fake_.fail_next("/v2/video/query/", 200, {{"error", {{"code", "scope_not_authorized"}}}}, 1, {},
                  1);
  EXPECT_EQ(social_stats(*client_, id, SocialPlatform::tiktok, many, std::nullopt).error().code,
            "social_scope");
}

}  // namespace
}  // namespace zorvik::social
