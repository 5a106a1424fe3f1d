// `llm_agent` through the command table against the provider fakes: what the front end receives
// (channel events, reply, rejection) and what each provider was sent.
#include "ai/agent/agent_command.hpp"
#include "ai/agent/agent_test_harness.hpp"
#include "ai/stream_registry.hpp"

namespace zorvik::ai::agent_testing {
namespace {

using nlohmann::json;

TEST_F(AgentCommandTest, RefusalsBeforeTheModelIsCalled) {
  // An empty conversation fails after the mode event went out.
  const auto empty = call({{"messages", json::array()}});
  EXPECT_FALSE(empty.resolved);
  EXPECT_EQ(empty.value, rejection("invalid_request", "คำขอไม่มีข้อความ"));
  EXPECT_EQ(empty.channel->messages(), std::vector<json>{kModeEvent});

  const auto first_assistant =
      call({{"messages", json::array({{{"role", "assistant"}, {"text", "hi"}}})}});
  EXPECT_EQ(first_assistant.value, rejection("invalid_request", "ข้อความแรกต้องมาจากผู้ใช้"));

  const auto decode = call({{"message", json::array()}});
  EXPECT_EQ(decode.value,
            "invalid args `request` for command `llm_agent`: missing field `messages`");
  EXPECT_TRUE(decode.channel->messages().empty());

  set_key("key.anthropic", "   ");
  const auto blank = call(ask("hi"));
  EXPECT_EQ(blank.value, rejection("no_key", "ยังไม่ได้บันทึก key ของ Claude"));
  EXPECT_TRUE(blank.channel->messages().empty());
  EXPECT_TRUE(anthropic_.requests().empty());
}

TEST_F(AgentCommandTest, OtherModesAreUnsupportedBeforeAnyKeyIsRead) {
  for (const auto mode : {aicore::AiMode::rorov, aicore::AiMode::local}) {
    use_brain(aicore::KeyProvider::anthropic, mode);
    const int reads_before = keys_->call_count();
    const auto result = call(ask("hi"));
    EXPECT_EQ(result.value, rejection("agent_unsupported",
                                      "โหมด Pro ใช้ได้กับ API Key ของ Claude / OpenAI / Gemini (หรือ "
                                      "Claude Code / Codex ในเครื่อง)"));
    EXPECT_EQ(keys_->call_count(), reads_before);
  }
}

TEST_F(AgentCommandTest, ProviderStatusesBecomeTheirKinds) {
  const struct {
    int status;
    json expected;
  } cases[] = {
      {503, rejection("provider_error", "Claude ขัดข้องชั่วคราว ลองใหม่อีกครั้งในอีกสักครู่")},
      {418, rejection("http_error", "Claude ตอบกลับผิดปกติ (รหัส 418)")},
      {429, rejection("rate_limited", "Claude แจ้งว่าใช้งานถี่เกินไป รอสักครู่แล้วลองใหม่")},
  };
  for (const auto& item : cases) {
    anthropic_.respond(item.status, fakes::FakeAnthropic::error_body("api_error", "nope"));
    EXPECT_EQ(call(ask("hi")).value, item.expected) << item.status;
  }
  set_key("key.anthropic", "sk-ant-wrong");
  anthropic_.stream({fakes::anthropic_tool_turn({.text_deltas = {"x"}}), false});
  EXPECT_EQ(call(ask("hi")).value,
            rejection("unauthorized", "key ของ Claude ไม่ถูกต้องหรือถูกยกเลิกแล้ว ตรวจว่าคัดลอกมาครบทั้งตัว"));
}

TEST_F(AgentCommandTest, StreamEventsDecideTheOutcome) {
  // Cut before message_stop: the deltas already reached the front end.
  anthropic_.stream(
      {fakes::anthropic_tool_turn({.text_deltas = {"ครึ่ง"}, .with_stop = false}), false});
  const auto cut = call(ask("hi"));
  EXPECT_EQ(cut.value,
            rejection("stream_cut", "คำตอบจาก Claude ขาดหายระหว่างทาง ตรวจการเชื่อมต่อแล้วลองใหม่"));
  EXPECT_EQ(cut.channel->messages(), (std::vector<json>{kModeEvent, delta_event("ครึ่ง")}));

  // An error event decides even though the turn then ended normally.
  auto frames = fakes::anthropic_tool_turn({.text_deltas = {"x"}});
  frames.insert(frames.end() - 1, fakes::FakeAnthropic::error_event("overloaded_error", "busy"));
  anthropic_.stream({frames, false});
  EXPECT_EQ(call(ask("hi")).value["code"], "provider_error");
}

TEST_F(AgentCommandTest, AnUnreportedModelIsTheRequestedOne) {
  use_brain(aicore::KeyProvider::gemini, aicore::AiMode::custom,
            {{"gemini", aicore::RoleModels{.main = "gemini-exp-7"}}});
  const json chunk = {
      {"candidates", json::array({{{"content", {{"parts", json::array({{{"text", "ok"}}})}}},
                                   {"finishReason", "STOP"}}})}};
  gemini_.stream({{"data: " + chunk.dump() + "\r\n\r\n"}, false});
  const auto result = call(ask("hi"));
  ASSERT_TRUE(result.resolved) << result.value;
  EXPECT_EQ(result.value["model"], "gemini-exp-7");
  EXPECT_EQ(gemini_.called_models(), std::vector<std::string>{"gemini-exp-7"});

  // A name the settings accept but Gemini's address may not carry is refused before sending.
  use_brain(aicore::KeyProvider::gemini, aicore::AiMode::custom,
            {{"gemini", aicore::RoleModels{.main = "gemini:x"}}});
  EXPECT_EQ(call(ask("hi")).value, rejection("invalid_request", "ชื่อโมเดลของ Gemini ไม่ถูกต้อง"));
  EXPECT_EQ(gemini_.requests().size(), 1u);
}

TEST_F(AgentCommandTest, CancelWhileStreamingEndsTheTurn) {
  anthropic_.stream(
      {{fakes::FakeAnthropic::message_start("claude-x", 1),
        fakes::FakeAnthropic::content_block_start(0, {{"type", "text"}, {"text", ""}}),
        fakes::FakeAnthropic::text_delta(0, "กำลัง")},
       /*hold_open=*/true});
  PendingAgentCall pending(registry_, payload(ask("hi"), "agent-cancel"));
  ASSERT_TRUE(pending.channel()->wait_for(2));  // the mode event and the first delta
  EXPECT_TRUE(cancel_stream("agent-cancel"));
  const auto result = pending.wait();
  EXPECT_EQ(result.value, rejection("cancelled", "ยกเลิกแล้ว"));
  EXPECT_EQ(result.channel->messages(), (std::vector<json>{kModeEvent, delta_event("กำลัง")}));
  // The finished call left the registry.
  EXPECT_FALSE(stream_registry().contains("agent-cancel"));
}

TEST_F(AgentCommandTest, ACancelSentBeforeTheTurnRegisteredIsHonoured) {
  EXPECT_FALSE(cancel_stream("agent-early"));
  const auto result = call(ask("hi"), "agent-early");
  EXPECT_EQ(result.value, rejection("cancelled", "ยกเลิกแล้ว"));
  EXPECT_EQ(result.channel->messages(), std::vector<json>{kModeEvent});
  EXPECT_TRUE(anthropic_.requests().empty());
}

TEST_F(AgentCommandTest, AStalledStreamEndsAtTheTurnsTimeLimit) {
  anthropic_.stream({{fakes::FakeAnthropic::message_start("claude-x", 1)}, /*hold_open=*/true});
  AgentRequest request = decode_agent_request(ask("hi")).value();
  const auto result = run_agent_turn(std::move(request), "agent-slow", nullptr,
                                     {.timeout = std::chrono::seconds(1)});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), (aicore::AiError{"timeout", "Claude ตอบช้าเกินไป ลองใหม่อีกครั้ง"}));
}

}  // namespace
}  // namespace zorvik::ai::agent_testing
