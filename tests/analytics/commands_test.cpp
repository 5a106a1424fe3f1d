// The analytics commands as the front end calls them: the queue in memory and its file.
#include "commands/analytics_commands.hpp"

#include "analytics/analytics_state.hpp"
#include "analytics/testing.hpp"
#include "commands/dispatch.hpp"
#include "commands/fake_transport.hpp"
#include "core/scoped_temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace zorvik::analytics {
namespace {

using commands::ReplyOutcome;
using nlohmann::json;

// The analytics state belongs to the process, not to the fixture, so the queue and folder are
// reset on both sides of a test. The folder is a temporary one, which keeps the queue file of one
// test from reaching the next.
class AnalyticsCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    register_analytics_commands(registry_);
    // Tracking needs a secret that is not blank, so it is on unless a test sets another one.
    testing::set_api_secret("AbCdEfGhIjKlMnOpQrStUv");
    auto state = analytics_state_lock();
    state->queue.clear();
    state->data_dir = folder_.path();
  }
  void TearDown() override {
    auto state = analytics_state_lock();
    state->queue.clear();
    state->data_dir.reset();
  }

  // The reply reaches the recorder, and wait() holds the test until it is there, so the queue and
  // file can be checked right after call() returns.
  commands::testing::Answer call(const std::string& name, json args = json::object()) {
    commands::testing::Recorder recorder;
    EXPECT_TRUE(commands::dispatch_command(
        registry_, commands::testing::make_call(name, std::move(args), recorder)));
    return recorder.wait();
  }
  // The answer is JSON text, so a null reply is the word null.
  void expect_null(const commands::testing::Answer& answer) {
    EXPECT_EQ(answer.outcome, ReplyOutcome::resolved) << answer.json;
    EXPECT_EQ(answer.json, "null");
  }
  std::filesystem::path queue_file() const { return folder_.path() / "analytics-queue.json"; }
  // Parsing throws when the file is missing or empty, which fails the calling test.
  json queue_file_json() const {
    std::ifstream in(queue_file());
    std::stringstream text;
    text << in.rdbuf();
    return json::parse(text.str());
  }
  // The lock is held only until the end of this statement.
  std::size_t queued_count() { return analytics_state_lock()->queue.size(); }

  zorvik::testing::ScopedTempFolder folder_;
  commands::CommandRegistry registry_;
};

// The events have no params, which the command accepts.
json events_named(const std::string& prefix, int count) {
  json events = json::array();
  for (int i = 0; i < count; ++i)
    events.push_back({{"name", prefix + std::to_string(i)}});
  return events;
}

TEST_F(AnalyticsCommandsTest, TrackQueuesTheFirst50AndWritesTheFile) {
  expect_null(call("analytics_track", {{"events", events_named("e", 60)}}));
  EXPECT_EQ(queued_count(), 50u);

  const json saved = queue_file_json();
  ASSERT_EQ(saved.size(), 50u);
  EXPECT_EQ(saved[0]["name"], "e0");
  EXPECT_EQ(saved[49]["name"], "e49");
  // The session id is not fixed by the fixture, so the expected value is read from the state.
  const auto session = analytics_state_lock()->session_id;
  // The event came without params, so all four entries were added by the command.
  EXPECT_EQ(saved[0]["params"], json({{"app_version", "0.1.45"},
                                      {"os", "linux"},
                                      {"session_id", session},
                                      {"engagement_time_msec", 100}}));
  // The time is in microseconds: 1.6e15 is in the year 2020, and a current time in milliseconds,
  // about 1.7e12, would fail.
  EXPECT_GT(saved[0]["ts"].get<std::uint64_t>(), 1'600'000'000'000'000u);
  EXPECT_EQ(saved[0]["ts"], saved[49]["ts"]) << "one call shares one time";
  EXPECT_FALSE(saved[0].contains("uid")) << "no account is signed in";
}

TEST_F(AnalyticsCommandsTest, QueueKeepsTheNewest500) {
  {
    // The block releases the lock before the command runs, since the command has to change the
    // same queue.
    auto state = analytics_state_lock();
    for (int i = 0; i < 498; ++i)
      state->queue.push_back(Queued{"old" + std::to_string(i), json::object(), 1, std::nullopt});
  }
  expect_null(call("analytics_track", {{"events", events_named("new", 5)}}));
  const json saved = queue_file_json();
  ASSERT_EQ(saved.size(), 500u);
  // 498 + 5 is 503, three over the limit, so old0 to old2 are dropped and old3 is first.
  EXPECT_EQ(saved[0]["name"], "old3");
  EXPECT_EQ(saved[499]["name"], "new4");
}

TEST_F(AnalyticsCommandsTest, SavesEvenWhenNothingIsAccepted) {
  // The name is refused, yet the command still resolves with null and writes an empty list.
  expect_null(call("analytics_track", {{"events", json{{{"name", "Bad Name"}}}}}));
  EXPECT_EQ(queue_file_json(), json::array());
}

TEST_F(AnalyticsCommandsTest, OffQueuesNothingAndLeavesTheFileAlone) {
  // With either value the command still resolves with null, so the front end need not know that
  // tracking is off.
  for (const char* off : {"", "  \t "}) {
    SCOPED_TRACE(off);
    testing::set_api_secret(off);
    expect_null(call("analytics_track", {{"events", events_named("e", 3)}}));
    EXPECT_EQ(queued_count(), 0u);
    EXPECT_FALSE(std::filesystem::exists(queue_file()));
  }
}

TEST_F(AnalyticsCommandsTest, ClearEmptiesQueueAndDeletesFileWhetherOnOrOff) {
  expect_null(call("analytics_track", {{"events", events_named("e", 3)}}));
  ASSERT_TRUE(std::filesystem::exists(queue_file()));

  // The events were queued while tracking was on; switching it off must not keep them from being
  // cleared.
  testing::set_api_secret("");
  expect_null(call("analytics_clear"));
  EXPECT_EQ(queued_count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(queue_file()));
  // Nothing to delete is not a failure.
  expect_null(call("analytics_clear"));
}

TEST_F(AnalyticsCommandsTest, WithoutADataFolderTheQueueStaysInMemory) {
  // Without a folder, track and clear still succeed and work on the queue alone.
  analytics_state_lock()->data_dir.reset();
  expect_null(call("analytics_track", {{"events", events_named("e", 2)}}));
  EXPECT_EQ(queued_count(), 2u);
  EXPECT_FALSE(std::filesystem::exists(queue_file()));
  expect_null(call("analytics_clear"));
  EXPECT_EQ(queued_count(), 0u);
}

TEST_F(AnalyticsCommandsTest, MalformedEventsAreArgumentErrors) {
  // In order: not a list, again not a list, no name, a name that is no string, params as a list,
  // params as null. Leaving params out is allowed, but an explicit null is not.
  const json bad_lists[] = {
      json::object(),
      json("screen_view"),
      json::array({json{{"params", json::object()}}}),
      json::array({json{{"name", 1}}}),
      json::array({json{{"name", "ok"}, {"params", json::array()}}}),
      json::array({json{{"name", "ok"}, {"params", nullptr}}}),
  };
  for (const auto& events : bad_lists) {
    SCOPED_TRACE(events.dump());
    auto answer = call("analytics_track", {{"events", events}});
    EXPECT_EQ(answer.outcome, ReplyOutcome::rejected);
    // The rejection is itself a JSON string, so it is parsed before its start is compared.
    EXPECT_TRUE(json::parse(answer.json)
                    .get<std::string>()
                    .starts_with("invalid args `events` for command `analytics_track`: "))
        << answer.json;
  }
  EXPECT_EQ(queued_count(), 0u);
  EXPECT_FALSE(std::filesystem::exists(queue_file()));
}

TEST_F(AnalyticsCommandsTest, QueueFileBytes) {
  {
    auto state = analytics_state_lock();
    state->queue.push_back(Queued{"screen_view", json{{"screen", "ตัดต่อ"}, {"b", 1.5}, {"a", true}},
                                  1700000000000001, "0123abcd"});
    // An event without a user gets no uid key at all, while a time of 0 and empty params are still
    // written.
    state->queue.push_back(Queued{"x", json::object(), 0, std::nullopt});
    // Takes the locked state itself, so the caller holds the lock during the write.
    save_analytics_queue(*state);
  }
  std::ifstream in(queue_file(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(),
            R"([{"name":"screen_view","params":{"a":true,"b":1.5,"screen":"ตัดต่อ"},)"
            R"("ts":1700000000000001,"uid":"0123abcd"},{"name":"x","params":{},"ts":0}])");
}

TEST_F(AnalyticsCommandsTest, UserHashIsNullWithoutAnAccount) {
  expect_null(call("analytics_user_hash"));
}

}  // namespace
}  // namespace zorvik::analytics
