/*
 * Checks how tracked events become queue entries: which names pass, how parameters are cleaned,
 * and what the queue keeps when it is full. Names and parameters are first tested on their own
 * through is_valid_event_name and clean_params. The queue tests then pass lists of events through
 * queue_events, which adds to the AnalyticsState it is given and returns how many it queued. Each
 * of those tests makes its own state, so no lock or shared queue is involved. The last test pins
 * the JSON text of a queued record.
 */
#include "analytics/track.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::analytics {
namespace {

using nlohmann::json;

InEvent event(std::string name, json params = json::object()) {
  return InEvent{std::move(name), std::move(params)};
}

std::vector<std::string> queued_names(const AnalyticsState& state) {
  std::vector<std::string> names;
  for (const auto& queued : state.queue)
    names.push_back(queued.name);
  return names;
}

TEST(AnalyticsTrackTest, EventNameRule) {
  // A name starts with a lower-case letter and goes on with lower-case letters, digits or
  // underscores. The limit is inclusive: 40 characters pass and 41 do not.
  const struct {
    std::string name;
    bool valid;
  } cases[] = {
      {"a", true},
      {"screen_view", true},
      {"x9_", true},
      {std::string(40, 'e'), true},
      {std::string(41, 'e'), false},
      {"", false},
      {"1st_run", false},
      {"_private", false},
      {"Screen_View", false},
      {"screen-view", false},
      {"screen view", false},
      {"หน้า", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_valid_event_name(c.name), c.valid);
  }
}

TEST(AnalyticsTrackTest, ParamValuesAndForcedMembers) {
  // A member is dropped for its value (null, list, object, or text that is too long or holds a
  // space or Thai letters) or for its key (a capital or a leading digit). Dropping one does not
  // affect the rest.
  const json params = {
      {"flag", true},
      {"zero", 0},
      {"ratio", 1.5},
      {"negative", -3},
      {"empty", ""},
      {"label", "Intro.v2-final_cut"},
      {"forty", std::string(40, 'a')},
      {"forty_one", std::string(41, 'a')},
      {"spaced", "two words"},
      {"thai", "ภาษา"},
      {"nothing", nullptr},
      {"list", json::array()},
      {"object", json::object()},
      {"Bad_Key", 1},
      {"1key", 1},
      {"app_version", "9.9.9"},
      {"os", "beos"},
      {"session_id", "s"},
      {"engagement_time_msec", 5},
  };
  // The second argument becomes session_id and replaces the "s" sent by the page.
  const json cleaned = clean_params(params, 1700000000);
  const json expected = {
      {"flag", true},
      {"zero", 0},
      {"ratio", 1.5},
      {"negative", -3},
      {"empty", ""},
      {"label", "Intro.v2-final_cut"},
      {"forty", std::string(40, 'a')},
      {"app_version", "0.1.45"},
      {"os", "linux"},
      {"session_id", 1700000000},
      {"engagement_time_msec", 5},  // the page's own figure is kept
  };
  EXPECT_EQ(cleaned, expected);
  // The comparison above treats signed, unsigned and floating numbers of equal value as equal, so
  // the stored kind needs its own check.
  EXPECT_TRUE(cleaned["session_id"].is_number_unsigned());
  EXPECT_TRUE(cleaned["engagement_time_msec"].is_number_integer());
}

TEST(AnalyticsTrackTest, OnlyTheFirst25ParamsInKeyOrderAreWalked) {
  json params = json::object();
  // JSON objects are sorted by key as text. The leading zero makes that order match the numbers;
  // without it p10 would come before p2.
  for (int i = 0; i < 30; ++i)
    params["p" + std::string(i < 10 ? "0" : "") + std::to_string(i)] = i;
  json cleaned = clean_params(params, 1);
  for (int i = 0; i < 30; ++i) {
    const std::string key = "p" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    EXPECT_EQ(cleaned.contains(key), i < 25) << key;
  }
  // The four are app_version, os, session_id and engagement_time_msec, added on top of the 25 that
  // were walked.
  EXPECT_EQ(cleaned.size(), 25u + 4u);

  // A dropped member still uses its place: "a_bad" sorts first and is null.
  json with_bad = params;
  // The null takes the first of the 25 places, which leaves 24 for p00 to p23.
  with_bad["a_bad"] = nullptr;
  cleaned = clean_params(with_bad, 1);
  EXPECT_FALSE(cleaned.contains("p24"));
  EXPECT_TRUE(cleaned.contains("p23"));
}

TEST(AnalyticsTrackTest, AtMost50EventsAreWalked) {
  AnalyticsState state;
  std::vector<InEvent> sixty;
  for (int i = 0; i < 60; ++i)
    sixty.push_back(event("e" + std::to_string(i)));
  EXPECT_EQ(queue_events(state, sixty, {}), 50u);
  EXPECT_EQ(state.queue.front().name, "e0");
  EXPECT_EQ(state.queue.back().name, "e49");

  AnalyticsState mixed;
  std::vector<InEvent> events;
  for (int i = 0; i < 49; ++i)
    events.push_back(event("Bad"));
  for (int i = 0; i < 5; ++i)
    events.push_back(event("good" + std::to_string(i)));
  // The 49 refused names use up 49 of the 50 places, so only good0 is still reached. The result
  // counts queued events, not walked ones.
  EXPECT_EQ(queue_events(mixed, events, {}), 1u);
  EXPECT_EQ(queued_names(mixed), std::vector<std::string>{"good0"});
}

TEST(AnalyticsTrackTest, CallSharesUidAndTimeAndQueueKeepsNewest500) {
  AnalyticsState state;
  // 498 old and 5 new events make 503, so old0 to old2 are dropped. old497 then sits at 494 and
  // the new ones fill 495 to 499.
  for (int i = 0; i < 498; ++i)
    state.queue.push_back(Queued{"old" + std::to_string(i), {}, 1, {}});
  std::vector<InEvent> events;
  for (int i = 0; i < 5; ++i)
    events.push_back(event("new" + std::to_string(i)));
  const TrackContext context{"abc123", 1'700'000'000'000'000, 42};
  EXPECT_EQ(queue_events(state, events, context), 5u);

  ASSERT_EQ(state.queue.size(), 500u);
  EXPECT_EQ(state.queue.front().name, "old3");
  EXPECT_EQ(state.queue[494].name, "old497");
  for (std::size_t i = 495; i < 500; ++i) {
    EXPECT_EQ(state.queue[i].uid, "abc123");
    EXPECT_EQ(state.queue[i].ts, 1'700'000'000'000'000u);
    EXPECT_EQ(state.queue[i].params["session_id"], 42);
  }
}

TEST(AnalyticsTrackTest, QueuedRecordLayout) {
  // The parameters are given with b first and written in key order. A missing uid leaves its key
  // out instead of writing null.
  const Queued with_uid{"screen_view", json{{"b", 1}, {"a", true}}, 7, "u"};
  EXPECT_EQ(core::record::write(with_uid).dump(),
            R"({"name":"screen_view","params":{"a":true,"b":1},"ts":7,"uid":"u"})");
  const Queued without_uid{"x", json::object(), 8, std::nullopt};
  EXPECT_EQ(core::record::write(without_uid).dump(), R"({"name":"x","params":{},"ts":8})");
}

}  // namespace
}  // namespace zorvik::analytics
