// Delivery passes against the fake analytics collector, and the user id of a signed-in account.
#include "analytics/delivery.hpp"
#include "analytics/analytics_config.hpp"
#include "analytics/analytics_state.hpp"
#include "analytics/testing.hpp"
#include "core/clock.hpp"
#include "core/scoped_temp_folder.hpp"
#include "fakes/analytics_collector/fake_analytics_collector.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zorvik::analytics {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

constexpr char kSecret[] = "AbCdEfGhIjKlMnOpQrStUv";
constexpr std::uint64_t kHourMicros = 3'600'000'000;

// The params are always the same, so tests can compare a delivered event in full.
Queued event(std::string name, std::uint64_t ts, std::optional<std::string> uid = std::nullopt) {
  return Queued{std::move(name), json({{"screen", "home"}}), ts, std::move(uid)};
}

std::vector<std::string> names_of(const json& body) {
  std::vector<std::string> names;
  for (const auto& item : body["events"]) {
    names.push_back(item["name"]);
  }
  return names;
}

// Events are grouped by user, and the groups follow the order in which their users first appear:
// A's request comes first and holds a1, a2 and edge, although anon sits between them in the queue.
TEST(AnalyticsDelivery, BatchesPerUserInQueueOrderWithoutOldEvents) {
  // The time starts 1000 hours after zero, so taking 72 hours off the unsigned value cannot wrap
  // around.
  const std::uint64_t now = 1'000 * kHourMicros;
  // An event 72 hours old is left out and one 71 hours old is kept, so the age limit lies between
  // the two.
  std::vector<Queued> events = {event("a1", now, "A"), event("anon", now + 5),
                                event("a2", now, "A"), event("old", now - 72 * kHourMicros, "A"),
                                event("edge", now - 71 * kHourMicros, "A")};
  auto requests = delivery_requests(events, "123.456", now, kSecret);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].url, analytics_collect_url() + "?measurement_id=" +
                                 analytics_measurement_id() + "&api_secret=" + kSecret);
  EXPECT_EQ(requests[0].body["client_id"], "123.456");
  EXPECT_EQ(requests[0].body["user_id"], "A");
  EXPECT_EQ(names_of(requests[0].body), (std::vector<std::string>{"a1", "a2", "edge"}));
  // The queued time is sent as timestamp_micros, and the user is named once for the whole request,
  // not in the event.
  EXPECT_EQ(requests[0].body["events"][0],
            json({{"name", "a1"}, {"params", {{"screen", "home"}}}, {"timestamp_micros", now}}));
  // For events without a user the key is absent, not null.
  EXPECT_FALSE(requests[1].body.contains("user_id"));
  EXPECT_EQ(names_of(requests[1].body), std::vector<std::string>{"anon"});
  // Position 0 means client_id is the first key in the text.
  EXPECT_EQ(requests[1].body.dump().find(R"({"client_id":)"), 0u);

  std::vector<Queued> sixty;
  for (int i = 0; i < 60; ++i) {
    sixty.push_back(event("e" + std::to_string(i), now, "B"));
  }
  requests = delivery_requests(sixty, "c", now, kSecret);
  // A request takes at most 25 events, so 60 events of one user become 25 + 25 + 10, still in
  // queue order.
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].body["events"].size(), 25u);
  EXPECT_EQ(requests[1].body["events"].size(), 25u);
  EXPECT_EQ(requests[2].body["events"].size(), 10u);
  EXPECT_EQ(requests[2].body["events"][9]["name"], "e59");
}

// Runs whole passes through analytics_send against the fake collector. The queue is process-wide,
// so the constructor fills in the state the pass needs and the destructor clears it again.
class DeliveryPassTest : public ::testing::Test {
 protected:
  DeliveryPassTest() : collector_(analytics_collect_url()), routing_(collector_.server()) {
    testing::set_api_secret(kSecret);
    auto state = analytics_state_lock();
    state->queue.clear();
    // A fixed id lets a test check the one that arrives in the request body.
    state->client_id = "42.1700000000";
    state->data_dir = folder_.path();
  }
  // This body runs before the members are destroyed, so the state lets go of the folder path
  // before the folder is removed.
  ~DeliveryPassTest() override {
    auto state = analytics_state_lock();
    state->queue.clear();
    state->data_dir.reset();
  }

  // Saves the file as well, so memory and disk agree before the pass starts.
  void queue(std::vector<Queued> events) {
    auto state = analytics_state_lock();
    for (auto& item : events) {
      state->queue.push_back(std::move(item));
    }
    save_analytics_queue(*state);
  }
  std::vector<std::string> queued_names() {
    std::vector<std::string> names;
    for (const auto& item : analytics_state_lock()->queue) {
      names.push_back(item.name);
    }
    return names;
  }
  json queue_file() const {
    std::ifstream file(folder_.path() / kQueueFileName);
    std::stringstream text;
    text << file.rdbuf();
    return json::parse(text.str());
  }

  zorvik::testing::ScopedTempFolder folder_;
  // Must come before routing_, which is built from the collector's server.
  fakes::FakeAnalyticsCollector collector_;
  fakes::ScopedTestRouting routing_;
  // analytics_send takes no time argument, so event times are set relative to the real clock;
  // fixed ones would grow too old to be sent.
  std::uint64_t now_ = core::unix_micros_now();
};

TEST_F(DeliveryPassTest, AnEmptyQueueSendsNothingAndLeavesTheFileAlone) {
  analytics_send();
  EXPECT_TRUE(collector_.batches().empty());
  // No file was written before the pass, so one found here would mean that an empty pass saves.
  EXPECT_FALSE(fs::exists(folder_.path() / kQueueFileName));
}

TEST_F(DeliveryPassTest, AGoodPassEmptiesTheQueueOldEventsIncluded) {
  queue({event("screen_view", now_), event("old", now_ - 72 * kHourMicros)});
  analytics_send();
  const auto batches = collector_.batches();
  ASSERT_EQ(batches.size(), 1u);
  EXPECT_EQ(batches[0].measurement_id, analytics_measurement_id());
  EXPECT_EQ(batches[0].api_secret, kSecret);
  EXPECT_EQ(batches[0].body["client_id"], "42.1700000000");
  EXPECT_EQ(names_of(batches[0].body), std::vector<std::string>{"screen_view"});
  // The old event was not sent, yet it has left the queue too, so it is not looked at again in
  // later passes.
  EXPECT_TRUE(queued_names().empty());
  EXPECT_EQ(queue_file(), json::array());
}

TEST_F(DeliveryPassTest, AFailureMidWayPutsEverythingBackInFrontOfNewEvents) {
  std::vector<Queued> events;
  for (int i = 0; i < 60; ++i) {
    events.push_back(event("e" + std::to_string(i), now_, "A"));
  }
  events.push_back(event("old", now_ - 72 * kHourMicros, "A"));
  queue(std::move(events));
  // The 60 sendable events make batches of 25, 25 and 10; the second gets the 400 and ends the
  // pass.
  collector_.answer_request(2, 400);
  // Tracked while the pass runs.
  collector_.on_request([](std::size_t number) {
    if (number == 1) {
      // Takes the state lock while a request is being answered, so the pass must not hold that
      // lock while it sends, or both sides would wait for each other.
      analytics_state_lock()->queue.push_back(event("during", 1));
    }
  });
  analytics_send();

  EXPECT_EQ(collector_.batches().size(), 2u);  // the third batch is never sent
  for (const auto& batch : collector_.batches()) {
    EXPECT_EQ(std::find(batch.body["events"].begin(), batch.body["events"].end(),
                        json({{"name", "old"},
                              {"params", {{"screen", "home"}}},
                              {"timestamp_micros", now_ - 72 * kHourMicros}})),
              batch.body["events"].end());
  }
  const auto names = queued_names();
  // 61 events were taken and one was added. All 61 come back, even the 25 in the batch that was
  // accepted, so those will be sent again.
  ASSERT_EQ(names.size(), 62u);
  EXPECT_EQ(names.front(), "e0");
  // Its age does not matter after a failure: it returns to its old place with the others.
  EXPECT_EQ(names[60], "old");
  EXPECT_EQ(names.back(), "during");
  EXPECT_EQ(queue_file().size(), 62u);
}

TEST_F(DeliveryPassTest, ReturnedEventsAndNewOnesKeepTheNewest500) {
  std::vector<Queued> events;
  for (int i = 0; i < 490; ++i) {
    events.push_back(event("r" + std::to_string(i), now_));
  }
  queue(std::move(events));
  collector_.answer_request(1, 500);
  collector_.on_request([](std::size_t) {
    auto state = analytics_state_lock();
    for (int i = 0; i < 20; ++i) {
      state->queue.push_back(event("n" + std::to_string(i), 1));
    }
  });
  analytics_send();
  const auto names = queued_names();
  // 490 returned and 20 new make 510, so the ten oldest go. r10 to r489 fill places 0 to 479, and
  // n0 to n19 follow.
  ASSERT_EQ(names.size(), 500u);
  EXPECT_EQ(names.front(), "r10");
  EXPECT_EQ(names[479], "r489");
  EXPECT_EQ(names.back(), "n19");
}

TEST(AnalyticsUserId, TheSignedInAccountsPayloadHashedWithTheSalt) {
  auto backend = std::make_shared<secrets::MemorySecretBackend>();
  secrets::install_secret_backend(backend);
  // Stands in for the user's config and data folders, so the lookup does not touch the real ones.
  zorvik::testing::ScopedTempFolder folder;
  ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  ::setenv("XDG_DATA_HOME", folder.path().c_str(), 1);
  EXPECT_EQ(analytics_user_id(), std::nullopt);
  // The account token has three parts split by dots, and only the middle one, acct42, goes into
  // the id.
  ASSERT_TRUE(secrets::keychain_set("rorov.account", "v1.acct42.sig"));
  const auto id = analytics_user_id();
  ASSERT_TRUE(id);
  EXPECT_EQ(*id, analytics_user_id_for("acct42"));
  // 64 lower-case hex digits, that is a 32-byte hash.
  EXPECT_EQ(id->size(), 64u);
  EXPECT_EQ(id->find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_NE(analytics_user_id_for("acct42"), analytics_user_id_for("acct43"));
  // Text without the three parts gives no id; it is not hashed as it stands.
  ASSERT_TRUE(secrets::keychain_set("rorov.account", "not-a-token"));
  EXPECT_EQ(analytics_user_id(), std::nullopt);
  secrets::install_secret_backend(nullptr);
}

}  // namespace
}  // namespace zorvik::analytics
