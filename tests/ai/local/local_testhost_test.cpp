// The local agents end to end: the real test host with the fake agents first on its PATH and a
// temporary folder of its own, a streamed model call in local mode read back from the host's
// event stream, and the status commands that report the agents.
#include "ai/local/local_agent_fixture.hpp"
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace zorvik::ai::local {
namespace {

using nlohmann::json;
using testing::kClaudeBody;
using testing::kCodexBody;

// Each test gets its own host process. The fakes exist before the host starts, and its PATH leads
// with their folder, so the host finds these agents before one installed on the machine.
class LocalAgentsThroughTestHost : public testing::LocalAgentTest {
 protected:
  void SetUp() override {
    LocalAgentTest::SetUp();
    fake("claude", kClaudeBody);
    fake("codex", kCodexBody);
    // With bin() first, claude and codex resolve to the fakes. The two system folders behind it
    // keep ordinary tools within reach of the host and whatever it starts.
    auto started = fakes::TestHostProcess::start(
        {.program = ZORVIK_TESTHOST_PATH,
         .temp_prefix = "local-host",
         .environment = {{"PATH", bin().string() + ":/usr/bin:/bin"}, {"TMPDIR", tmp().string()}}});
    // A fatal failure here makes gtest skip the test body, so invoke() never runs without a host.
    // TearDown still runs, and resetting an empty pointer does nothing.
    ASSERT_TRUE(started) << started.error();
    host_ = std::move(*started);
  }

  // The host goes first: it still writes into the folders the base removes.
  void TearDown() override {
    host_.reset();
    LocalAgentTest::TearDown();
  }

  json invoke(const std::string& command, const json& args = json::object()) {
    return host_->invoke(command, args);
  }

  std::unique_ptr<fakes::TestHostProcess> host_;
};

TEST_F(LocalAgentsThroughTestHost, StreamedCallAndStatusesFromTheFakeAgents) {
  // The stream request below names neither a mode nor an agent. The provider "local-claude" in its
  // reply follows from these two settings, so both must succeed first.
  ASSERT_EQ(invoke("ai_set_mode", {{"mode", "local"}})["ok"], true);
  ASSERT_EQ(invoke("ai_set_local_brain", {{"tool", "claude"}})["ok"], true);

  // Tells the reader when it has enough: the newest line closes channel 7. The empty check has to
  // come first, because back() on an empty vector is undefined.
  fakes::HostEventStream events(host_->port(), [](const std::vector<json>& lines) {
    return !lines.empty() && lines.back().contains("end") && lines.back()["channel"] == 7;
  });
  // The reader must be listening before the call starts, or the result would depend on which of
  // the two is faster.
  events.wait_ready();
  const json request = {{"messages", json::array({{{"role", "user"}, {"content", "สวัสดี"}}})}};
  // The number after the colon in "__CHANNEL__:7" is the channel that the host puts on each event
  // line of this call.
  const json streamed =
      invoke("llm_stream",
             {{"request", request}, {"streamId", "local-e2e"}, {"onEvent", "__CHANNEL__:7"}});
  ASSERT_EQ(streamed["ok"], true) << streamed.dump();
  EXPECT_EQ(streamed["value"]["text"], "พร้อม");
  EXPECT_EQ(streamed["value"]["provider"], "local-claude");
  // The two deltas joined give the reply text checked above. The closing line carries 2, the index
  // of the last message, not the count of three.
  EXPECT_EQ(
      events.channel(7),
      (std::vector<json>{
          {{"channel", 7}, {"index", 0}, {"message", {{"type", "mode"}, {"streaming", true}}}},
          {{"channel", 7}, {"index", 1}, {"message", {{"type", "delta"}, {"text", "พร้"}}}},
          {{"channel", 7}, {"index", 2}, {"message", {{"type", "delta"}, {"text", "อม"}}}},
          {{"channel", 7}, {"end", 2}}}));

  const json status = invoke("ai_local_status");
  ASSERT_EQ(status["ok"], true) << status.dump();
  EXPECT_EQ(status["value"]["claude"]["installed"], true);
  EXPECT_EQ(status["value"]["claude"]["version"], "2.1.302");
  EXPECT_EQ(status["value"]["claude"]["loggedIn"], true);
  EXPECT_EQ(status["value"]["codex"]["authMethod"], "chatgpt");

  const json setup = invoke("ai_local_setup_status", {{"tool", "codex"}});
  ASSERT_EQ(setup["ok"], true) << setup.dump();
  // The full path shows that the fake was found, not a codex from another folder.
  EXPECT_EQ(setup["value"]["status"]["path"], (bin() / "codex").string());
  EXPECT_EQ(setup["value"]["loginCommand"], "codex login");

  const json tested = invoke("ai_local_test", {{"tool", "codex"}});
  ASSERT_EQ(tested["ok"], true) << tested.dump();
  EXPECT_EQ(tested["value"]["code"], "ok");

  // An unknown method comes back as the command's own result, with the rejected word quoted in the
  // message. Nothing listens on channel 8 here, so the refusal must not depend on an event.
  EXPECT_EQ(invoke("ai_local_install", {{"tool", "claude"},
                                        {"method", "NPM"},
                                        {"installId", "i1"},
                                        {"onEvent", "__CHANNEL__:8"}}),
            (json{{"ok", false}, {"error", "ไม่รู้จักวิธีติดตั้ง NPM"}}));
  EXPECT_EQ(invoke("ai_local_setup_status", {{"tool", "gemini"}}),
            (json{{"ok", false}, {"error", "ไม่รู้จักโปรแกรม gemini"}}));
}

}  // namespace
}  // namespace zorvik::ai::local
