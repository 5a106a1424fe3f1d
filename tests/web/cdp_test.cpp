#include "web/cdp.hpp"
#include "web/fake_cdp_socket.hpp"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace zorvik::web {
namespace {

using namespace std::chrono_literals;
using testing::FakeCdpSocket;
using testing::FakeSocketState;

struct Connected {
  std::shared_ptr<FakeSocketState> socket = std::make_shared<FakeSocketState>();
  std::shared_ptr<CdpConnection> connection =
      CdpConnection::create(std::make_unique<FakeCdpSocket>(socket));
};

TEST(CdpConnection, RequestsCarryRisingIdsAndASessionOnlyWhenNamed) {
  Connected c;
  auto first = cdp_enqueue(*c.connection, "Page.enable", nlohmann::json::object());
  auto second = cdp_enqueue(*c.connection, "Runtime.evaluate", {{"expression", "1"}}, "S1");
  ASSERT_TRUE(first && second);
  const auto one = c.socket->next_sent();
  const auto two = c.socket->next_sent();
  EXPECT_EQ(one.dump(), R"({"id":1,"method":"Page.enable","params":{}})");
  EXPECT_EQ(two.dump(),
            R"({"id":2,"method":"Runtime.evaluate","params":{"expression":"1"},"sessionId":"S1"})");
}

TEST(CdpConnection, RepliesInAnotherOrderReachTheirOwnCalls) {
  Connected c;
  auto a = std::async(std::launch::async, [&] {
    return cdp_call(*c.connection, "A.first", nlohmann::json::object(), std::nullopt, 10s);
  });
  const auto sent_a = c.socket->next_sent();
  auto b = std::async(std::launch::async, [&] {
    return cdp_call(*c.connection, "B.second", nlohmann::json::object(), std::nullopt, 10s);
  });
  const auto sent_b = c.socket->next_sent();
  c.socket->deliver_json(nlohmann::json{{"id", sent_b["id"]}, {"result", {{"who", "b"}}}});
  c.socket->deliver_json(nlohmann::json{{"id", sent_a["id"]}, {"result", {{"who", "a"}}}});
  const auto reply_a = a.get();
  const auto reply_b = b.get();
  ASSERT_TRUE(reply_a && reply_b);
  EXPECT_EQ((*reply_a)["who"], "a");
  EXPECT_EQ((*reply_b)["who"], "b");
}

TEST(CdpConnection, ErrorRepliesAndEmptyReplies) {
  struct Case {
    nlohmann::json reply_tail;
    std::optional<std::string> error;  // the error text, or none for a value
  };
  const Case cases[] = {
      {{{"error", {{"code", -32000}, {"message", "Cannot navigate"}}}},
       "Page.navigate: Cannot navigate"},
      {{{"error", {{"code", -32000}}}}, "Page.navigate: error"},
      {{{"error", "flat"}}, "Page.navigate: error"},
      {nlohmann::json::object(), std::nullopt},
  };
  for (const auto& test : cases) {
    Connected c;
    auto call = std::async(std::launch::async, [&] {
      return cdp_call(*c.connection, "Page.navigate", nlohmann::json::object(), "S", 10s);
    });
    auto reply = nlohmann::json{{"id", c.socket->next_sent()["id"]}};
    reply.update(test.reply_tail);
    c.socket->deliver_json(reply);
    const auto result = call.get();
    if (test.error) {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error().text(), *test.error);
    } else {
      ASSERT_TRUE(result);
      EXPECT_TRUE(result->is_null());
    }
  }
}

TEST(CdpConnection, ATimedOutCallLeavesNoEntryAndItsLateReplyDisturbsNothing) {
  Connected c;
  const auto late =
      cdp_call(*c.connection, "Slow.call", nlohmann::json::object(), std::nullopt, 50ms);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().text(), "Slow.call: timeout");
  EXPECT_EQ(c.connection->pending_count(), 0U);
  const auto late_id = c.socket->next_sent()["id"];

  auto next = std::async(std::launch::async, [&] {
    return cdp_call(*c.connection, "Next.call", nlohmann::json::object(), std::nullopt, 10s);
  });
  const auto next_id = c.socket->next_sent()["id"];
  c.socket->deliver_json(nlohmann::json{{"id", late_id}, {"result", {{"who", "late"}}}});
  c.socket->deliver_json(nlohmann::json{{"id", next_id}, {"result", {{"who", "next"}}}});
  const auto reply = next.get();
  ASSERT_TRUE(reply);
  EXPECT_EQ((*reply)["who"], "next");
}

TEST(CdpConnection, EventsGoToSubscribersByPrefixInOrder) {
  Connected c;
  auto exact = cdp_subscribe(*c.connection, {"Page.frameNavigated"});
  auto prefix = cdp_subscribe(*c.connection, {"Page.frame"});
  c.socket->deliver(R"({"method":"Page.frameStartedLoading","params":{"frameId":"F"}})");
  c.socket->deliver(R"({"method":"Page.frameNavigated","params":{"n":1},"sessionId":"S"})");
  c.socket->deliver(R"({"method":"Page.frameStoppedLoading"})");
  // Not replies: an id that is negative or not whole makes a message with a method an event.
  c.socket->deliver(R"({"id":-1,"method":"Page.frameNavigated","params":{"n":2}})");
  c.socket->deliver(R"({"id":1.5,"method":"Page.frameNavigated","params":{"n":3}})");
  c.socket->deliver("not json");
  c.socket->end();

  std::vector<std::string> seen;
  while (auto event = prefix.next()) {
    seen.push_back((*event)->method);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Page.frameStartedLoading", "Page.frameNavigated",
                                            "Page.frameStoppedLoading", "Page.frameNavigated",
                                            "Page.frameNavigated"}));
  auto first = exact.next();
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)->params["n"], 1);
  EXPECT_EQ((*first)->session_id, "S");
  EXPECT_EQ((*exact.next())->params["n"], 2);
  EXPECT_EQ((*exact.next())->params["n"], 3);
  EXPECT_FALSE(exact.next());
}

TEST(CdpConnection, AnEventNobodyWaitedForIsLost) {
  Connected c;
  c.socket->deliver(R"({"method":"Target.attachedToTarget"})");
  auto later = cdp_subscribe(*c.connection, {"Target."});
  c.socket->deliver(R"({"method":"Target.detachedFromTarget"})");
  auto event = later.next();
  ASSERT_TRUE(event);
  EXPECT_EQ((*event)->method, "Target.detachedFromTarget");
  bool timed_out = false;
  EXPECT_FALSE(later.next_until(std::chrono::steady_clock::now(), timed_out));
  EXPECT_TRUE(timed_out);
}

TEST(CdpConnection, TheEndWakesEveryWaiterAndLaterCallsFailAtOnce) {
  Connected c;
  std::vector<std::future<CdpResult>> calls;
  for (int i = 0; i < 3; ++i) {
    calls.push_back(std::async(std::launch::async, [&] {
      return cdp_call(*c.connection, "Wait.call", nlohmann::json::object(), std::nullopt, 60s);
    }));
  }
  for (int i = 0; i < 3; ++i) {
    c.socket->next_sent();
  }
  auto events = cdp_subscribe(*c.connection, {""});
  c.socket->end();
  for (auto& call : calls) {
    const auto result = call.get();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().text(), "Wait.call: browser closed");
  }
  EXPECT_FALSE(events.next());
  EXPECT_TRUE(c.connection->closed());
  EXPECT_EQ(c.connection->pending_count(), 0U);
  const auto after = cdp_enqueue(*c.connection, "After.call", nlohmann::json::object());
  ASSERT_FALSE(after);
  EXPECT_EQ(after.error().text(), "After.call: browser closed");
  std::lock_guard lock(c.socket->mutex);
  EXPECT_TRUE(c.socket->sent.empty());  // no id taken, nothing sent
}

TEST(CdpConnection, ReleasingTheLastHolderClosesTheSocket) {
  auto socket = std::make_shared<FakeSocketState>();
  {
    auto connection = CdpConnection::create(std::make_unique<FakeCdpSocket>(socket));
    auto dropped = cdp_subscribe(*connection, {"X."});
  }
  std::lock_guard lock(socket->mutex);
  EXPECT_TRUE(socket->close_asked);
}

TEST(JsonStr, ReadsOnlyStringMembersOfObjects) {
  const nlohmann::json value = {{"s", "text"}, {"n", 5}};
  EXPECT_EQ(json_str(value, "s"), "text");
  EXPECT_EQ(json_str(value, "n"), "");
  EXPECT_EQ(json_str(value, "missing"), "");
  EXPECT_EQ(json_str(nlohmann::json::array({"s"}), "s"), "");
}

}  // namespace
}  // namespace zorvik::web
