// llm_complete and llm_stream end to end: the real test host in its own D-Bus session with its own
// unlocked gnome-keyring, the key saved through the host's `secret_set`, the fake Anthropic
// reached under its real host name over TLS, and the channel read back from the host's event
// stream.
#include "fakes/providers/fake_anthropic.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zorvik::ai {
namespace {

using nlohmann::json;

class ModelCallsThroughTestHost : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                  .temp_prefix = "llm-host",
                                                  .own_keyring = true,
                                                  .route_to = &anthropic_.server()});
    ASSERT_TRUE(started) << started.error();
    host_ = std::move(*started);
  }

  json invoke(const std::string& command, const json& args = json::object()) {
    return host_->invoke(command, args);
  }

  fakes::FakeAnthropic anthropic_{"sk-ant-llm-e2e-4567"};
  std::unique_ptr<fakes::TestHostProcess> host_;
};

json message(int channel, int index, json body) {
  return json{{"channel", channel}, {"index", index}, {"message", std::move(body)}};
}

TEST_F(ModelCallsThroughTestHost, CompleteAndStreamWithTheKeyFromTheKeyring) {
  ASSERT_EQ(invoke("ai_set_mode", {{"mode", "custom"}})["ok"], true);
  ASSERT_EQ(invoke("ai_set_brain", {{"provider", "anthropic"}})["ok"], true);
  const json request = {{"system", "ตอบสั้นๆ"},
                        {"messages", json::array({{{"role", "user"}, {"content", "สวัสดี"}}})}};

  EXPECT_EQ(invoke("llm_complete", {{"request", request}}),
            (json{{"ok", false},
                  {"error", {{"code", "no_key"}, {"message", "ยังไม่ได้บันทึก key ของ Claude"}}}}));
  EXPECT_EQ(invoke("ai_test_key", {{"provider", "anthropic"}})["value"]["code"], "no_key");
  ASSERT_EQ(invoke("secret_set", {{"name", "key.anthropic"}, {"value", anthropic_.key()}})["ok"],
            true);
  EXPECT_EQ(
      invoke("ai_test_key", {{"provider", "anthropic"}}),
      (json{{"ok", true},
            {"value", {{"ok", true}, {"code", "ok"}, {"message", "key ของ Claude ใช้งานได้"}}}}));

  const json expected_result = {{"text", "สวัสดีครับ"},
                                {"provider", "anthropic"},
                                {"model", fakes::FakeAnthropic::kDefaultModel},
                                {"inputTokens", 25},
                                {"outputTokens", 12},
                                {"stopReason", "end_turn"},
                                {"truncated", false},
                                {"chargedMc", nullptr},
                                {"budgetLeftMc", nullptr}};
  const json complete = invoke("llm_complete", {{"request", request}});
  ASSERT_EQ(complete["ok"], true) << complete.dump();
  EXPECT_EQ(complete["value"], expected_result);

  fakes::HostEventStream events(host_->port(), [](const std::vector<json>& lines) {
    return !lines.empty() && lines.back().contains("end") && lines.back()["channel"] == 4;
  });
  events.wait_ready();
  const json streamed =
      invoke("llm_stream",
             {{"request", request}, {"streamId", "llm-e2e-1"}, {"onEvent", "__CHANNEL__:4"}});
  ASSERT_EQ(streamed["ok"], true) << streamed.dump();
  EXPECT_EQ(streamed["value"], expected_result);
  EXPECT_EQ(events.channel(4),
            (std::vector<json>{message(4, 0, {{"type", "mode"}, {"streaming", true}}),
                               message(4, 1, {{"type", "delta"}, {"text", "สวัสดี"}}),
                               message(4, 2, {{"type", "delta"}, {"text", "ครับ"}}),
                               json{{"channel", 4}, {"end", 2}}}));

  // Once answered, the stream is gone from the registry.
  EXPECT_EQ(invoke("llm_stream_cancel", {{"streamId", "llm-e2e-1"}}),
            (json{{"ok", true}, {"value", false}}));

  // What went out: the key from the keyring, under the real host name, and the bodies.
  const auto sent = anthropic_.requests();
  ASSERT_EQ(sent.size(), 3u);  // the key test, the one-shot call, the stream
  for (const auto& request_sent : sent) {
    EXPECT_EQ(request_sent.host, "api.anthropic.com");
    EXPECT_EQ(request_sent.header("x-api-key"), anthropic_.key());
  }
  EXPECT_FALSE(json::parse(sent[1].body).contains("stream"));
  EXPECT_EQ(json::parse(sent[2].body)["stream"], true);
  EXPECT_EQ(json::parse(sent[2].body)["system"], "ตอบสั้นๆ");

  // A request the reader refuses never reaches the body.
  EXPECT_EQ(invoke("llm_complete", {{"request", {{"messages", "x"}}}}),
            (json{{"ok", false},
                  {"error",
                   "invalid args `request` for command `llm_complete`: messages: "
                   "invalid type: string \"x\", expected a sequence"}}));
}

}  // namespace
}  // namespace zorvik::ai
