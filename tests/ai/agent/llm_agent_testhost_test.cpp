// `llm_agent` end to end: the real test host in its own D-Bus session with its own unlocked
// gnome-keyring, the key saved through `secret_set`, the fake Anthropic reached under its real
// host name over TLS, and the channel read back from the host's event stream.
#include "fakes/providers/agent_scripts.hpp"
#include "fakes/providers/fake_anthropic.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace zorvik::ai {
namespace {

using nlohmann::json;

class AgentThroughTestHost : public ::testing::Test {
 protected:
  void SetUp() override {
    auto started = fakes::TestHostProcess::start({.program = ZORVIK_TESTHOST_PATH,
                                                  .temp_prefix = "agent-host",
                                                  .own_keyring = true,
                                                  .route_to = &anthropic_.server()});
    ASSERT_TRUE(started) << started.error();
    host_ = std::move(*started);
  }

  json invoke(const std::string& command, const json& args = json::object()) {
    return host_->invoke(command, args);
  }

  fakes::FakeAnthropic anthropic_{"sk-ant-e2e-key-0123"};
  std::unique_ptr<fakes::TestHostProcess> host_;
};

TEST_F(AgentThroughTestHost, TurnWithKeyFromTheKeyringStreamsAndReturnsToolCalls) {
  const json ok_true = {{"ok", true}, {"value", nullptr}};
  ASSERT_EQ(invoke("ai_set_mode", {{"mode", "custom"}})["ok"], true);
  ASSERT_EQ(invoke("ai_set_brain", {{"provider", "anthropic"}})["ok"], true);

  // Before any key is saved the turn is refused by name.
  const json no_key =
      invoke("llm_agent", {{"request", {{"messages", json::array({{{"text", "hi"}}})}}},
                           {"streamId", "agent-e2e-0"},
                           {"onEvent", "__CHANNEL__:3"}});
  EXPECT_EQ(no_key,
            (json{{"ok", false},
                  {"error", {{"code", "no_key"}, {"message", "ยังไม่ได้บันทึก key ของ Claude"}}}}));

  EXPECT_EQ(invoke("secret_set", {{"name", "key.anthropic"}, {"value", anthropic_.key()}}),
            ok_true);
  EXPECT_EQ(invoke("secret_has", {{"name", "key.anthropic"}})["value"], true);

  fakes::AnthropicToolTurn turn;
  turn.text_deltas = {"ตัด", "ให้"};
  turn.calls = {fakes::ScriptedToolCall{"toolu_e2e", "cut", {R"({"from":)", R"(0.5})"}}};
  anthropic_.stream({fakes::anthropic_tool_turn(turn), false});

  fakes::HostEventStream events(host_->port(), [](const std::vector<json>& lines) {
    return !lines.empty() && lines.back().contains("end") && lines.back()["channel"] == 7;
  });
  events.wait_ready();
  const json reply =
      invoke("llm_agent",
             {{"request", {{"messages", json::array({{{"role", "user"}, {"text", "ตัดหน่อย"}}})}}},
              {"streamId", "agent-e2e-1"},
              {"onEvent", "__CHANNEL__:7"}});
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  EXPECT_EQ(reply["value"]["text"], "ตัดให้");
  EXPECT_EQ(reply["value"]["toolCalls"],
            json::array({{{"id", "toolu_e2e"}, {"name", "cut"}, {"args", {{"from", 0.5}}}}}));
  EXPECT_EQ(reply["value"]["provider"], "anthropic");
  EXPECT_EQ(reply["value"]["stopReason"], "tool_use");

  std::vector<json> channel;
  for (const auto& line : events.lines()) {
    if (line.value("channel", -1) == 7) {
      channel.push_back(line);
    }
  }
  EXPECT_EQ(
      channel,
      (std::vector<json>{
          {{"channel", 7}, {"index", 0}, {"message", {{"type", "mode"}, {"streaming", true}}}},
          {{"channel", 7}, {"index", 1}, {"message", {{"type", "delta"}, {"text", "ตัด"}}}},
          {{"channel", 7}, {"index", 2}, {"message", {{"type", "delta"}, {"text", "ให้"}}}},
          {{"channel", 7}, {"end", 2}}}));

  // The key went from the keyring to the provider, over the real host name.
  const auto sent = anthropic_.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "api.anthropic.com");
  EXPECT_EQ(sent[0].header("x-api-key"), anthropic_.key());
}

}  // namespace
}  // namespace zorvik::ai
