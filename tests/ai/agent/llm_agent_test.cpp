// `llm_agent` through the command table against the provider fakes: what the front end receives
// (channel events, reply, rejection) and what each provider was sent.
#include "ai/agent/agent_command.hpp"
#include "ai/agent/agent_test_harness.hpp"
#include "ai/stream_registry.hpp"

#include <fstream>

namespace zorvik::ai::agent_testing {
namespace {

using fakes::ScriptedToolCall;
using nlohmann::json;

const json kModeEvent = {{"type", "mode"}, {"streaming", true}};

json delta_event(std::string text) {
  return {{"type", "delta"}, {"text", std::move(text)}};
}

json rejection(std::string code, std::string message) {
  return {{"code", std::move(code)}, {"message", std::move(message)}};
}

TEST_F(AgentCommandTest, AnthropicToolInputInTwoPiecesIsParsed) {
  fakes::AnthropicToolTurn turn;
  turn.thinking = "ต้องตัดช่วงแรก";
  turn.text_deltas = {"จะตัด", "ให้นะ"};
  turn.calls = {ScriptedToolCall{"toolu_1", "cut", {R"({"from": 1.5,)", R"( "to": 3})"}}};
  anthropic_.stream({fakes::anthropic_tool_turn(turn), false});

  json request = ask("ตัดช่วงเงียบ");
  request["system"] = "คุณคือผู้ช่วยตัดต่อ";
  request["tools"] = json::array(
      {{{"name", "cut"}, {"description", "ตัดช่วง"}, {"inputSchema", {{"type", "object"}}}}});
  const auto result = call(request);
  ASSERT_TRUE(result.resolved) << result.value;
  EXPECT_EQ(result.channel->messages(),
            (std::vector<json>{kModeEvent, delta_event("จะตัด"), delta_event("ให้นะ")}));

  const json& reply = result.value;
  EXPECT_EQ(reply["text"], "จะตัดให้นะ");
  EXPECT_EQ(
      reply["toolCalls"],
      json::array({{{"id", "toolu_1"}, {"name", "cut"}, {"args", {{"from", 1.5}, {"to", 3}}}}}));
  EXPECT_EQ(reply["provider"], "anthropic");
  EXPECT_EQ(reply["model"], "claude-sonnet-5-5-20260101");
  EXPECT_EQ(reply["stopReason"], "tool_use");
  EXPECT_EQ(reply["truncated"], false);
  EXPECT_EQ(reply["inputTokens"], 31);
  EXPECT_EQ(reply["outputTokens"], 57);
  ASSERT_EQ(reply["raw"].size(), 3u);
  EXPECT_EQ(reply["raw"][0],
            json({{"type", "thinking"}, {"thinking", "ต้องตัดช่วงแรก"}, {"signature", "sig-ABC123"}}));
  EXPECT_EQ(anthropic_.requests().size(), 1u);

  const auto sent = anthropic_.requests().at(0);
  EXPECT_EQ(sent.header("x-api-key"), anthropic_.key());  // trimmed
  EXPECT_EQ(sent.header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(sent.header("accept"), "text/event-stream");
  const json body = json::parse(sent.body);
  EXPECT_EQ(body["model"], "claude-sonnet-5-5");  // the default main model
  EXPECT_EQ(body["max_tokens"], 8000);
  EXPECT_EQ(body["output_config"], json({{"effort", "medium"}}));
  EXPECT_EQ(body["system"], "คุณคือผู้ช่วยตัดต่อ");
  EXPECT_EQ(body["stream"], true);
  EXPECT_EQ(body["messages"],
            json::array({{{"role", "user"},
                          {"content", json::array({{{"type", "text"}, {"text", "ตัดช่วงเงียบ"}}})}}}));
}

TEST_F(AgentCommandTest, HalfJsonToolInputComesBackMarkedInvalid) {
  fakes::AnthropicToolTurn turn;
  turn.calls = {ScriptedToolCall{"toolu_9", "cut", {R"({"from": 1.5, "to)"}}};
  anthropic_.stream({fakes::anthropic_tool_turn(turn), false});
  const auto result = call(ask("ตัด"));
  ASSERT_TRUE(result.resolved) << result.value;
  EXPECT_EQ(result.value["toolCalls"][0]["args"],
            json({{"__invalid_json", R"({"from": 1.5, "to)"}}));
  EXPECT_EQ(
      result.value["raw"],
      json::array(
          {{{"type", "tool_use"}, {"id", "toolu_9"}, {"name", "cut"}, {"input", json::object()}}}));
}

TEST_F(AgentCommandTest, AnthropicTurnIsReplayedUnchangedOnlyToAnthropic) {
  fakes::AnthropicToolTurn turn;
  turn.thinking = "คิดก่อน";
  turn.calls = {ScriptedToolCall{"toolu_1", "cut", {R"({"at":2})"}}};
  anthropic_.stream({fakes::anthropic_tool_turn(turn), false});
  const auto first = call(ask("ตัด"));
  ASSERT_TRUE(first.resolved) << first.value;

  anthropic_.stream(
      {fakes::anthropic_tool_turn({.text_deltas = {"เสร็จแล้ว"}, .stop_reason = "end_turn"}), false});
  json request = ask("ตัด");
  request["messages"].push_back({{"role", "assistant"},
                                 {"text", ""},
                                 {"toolCalls", first.value["toolCalls"]},
                                 {"raw", first.value["raw"]},
                                 {"rawProvider", first.value["provider"]}});
  request["messages"].push_back(
      {{"role", "user"},
       {"toolResults", json::array({{{"id", "toolu_1"}, {"name", "cut"}, {"content", "ok"}}})}});
  const auto second = call(request);
  ASSERT_TRUE(second.resolved) << second.value;
  EXPECT_EQ(second.value["text"], "เสร็จแล้ว");
  EXPECT_EQ(second.value["toolCalls"], json::array());

  const json body = anthropic_.json_bodies().at(1);
  EXPECT_EQ(body["messages"][1], json({{"role", "assistant"}, {"content", first.value["raw"]}}));
  EXPECT_EQ(body["messages"][2]["content"], json::array({{{"type", "tool_result"},
                                                          {"tool_use_id", "toolu_1"},
                                                          {"content", "ok"},
                                                          {"is_error", false}}}));
}

TEST_F(AgentCommandTest, OpenAiReasoningItemsAreSentBackUnchanged) {
  use_brain(KeyProvider::openai);
  fakes::OpenAiToolTurn turn;
  turn.encrypted_reasoning = "gAAAAB-encrypted==";
  turn.calls = {ScriptedToolCall{"call_7", "look", {R"({"fra)", R"(me": 12})"}}};
  openai_.stream({fakes::openai_tool_turn(turn), false});
  const auto first = call(ask("ดูเฟรม"));
  ASSERT_TRUE(first.resolved) << first.value;
  EXPECT_EQ(first.value["provider"], "openai");
  EXPECT_EQ(first.value["raw"], fakes::openai_tool_turn_output(turn));
  EXPECT_EQ(first.value["toolCalls"],
            json::array({{{"id", "call_7"}, {"name", "look"}, {"args", {{"frame", 12}}}}}));
  EXPECT_EQ(first.value["inputTokens"], 44);

  const json sent_first = openai_.json_bodies().at(0);
  EXPECT_EQ(openai_.requests().at(0).header("authorization"), "Bearer " + openai_.key());
  EXPECT_EQ(sent_first["model"], "gpt-6.1-sol");
  EXPECT_EQ(sent_first["store"], false);
  EXPECT_EQ(sent_first["include"], json::array({"reasoning.encrypted_content"}));
  EXPECT_EQ(sent_first["reasoning"], json({{"effort", "medium"}}));

  openai_.stream({fakes::openai_tool_turn({.text_deltas = {"ok"}}), false});
  json request = ask("ดูเฟรม");
  request["messages"].push_back({{"role", "assistant"},
                                 {"toolCalls", first.value["toolCalls"]},
                                 {"raw", first.value["raw"]},
                                 {"rawProvider", "openai"}});
  request["messages"].push_back(
      {{"toolResults",
        json::array(
            {{{"id", "call_7"}, {"name", "look"}, {"content", "แมว"}, {"isError", true}}})}});
  const auto second = call(request);
  ASSERT_TRUE(second.resolved) << second.value;

  json expected_input =
      json::array({{{"role", "user"},
                    {"content", json::array({{{"type", "input_text"}, {"text", "ดูเฟรม"}}})}}});
  for (const auto& item : first.value["raw"]) {
    expected_input.push_back(item);
  }
  expected_input.push_back(
      {{"type", "function_call_output"}, {"call_id", "call_7"}, {"output", "แมว"}});
  EXPECT_EQ(openai_.json_bodies().at(1)["input"], expected_input);
}

TEST_F(AgentCommandTest, GeminiCallsWithoutIdsGetOursAndLoseThemOnTheWayBack) {
  use_brain(KeyProvider::gemini);
  gemini_.stream(
      {fakes::gemini_tool_turn({.text_deltas = {"ดู", "ก่อน"},
                                .function_calls = {{{"name", "look"}, {"args", {{"t", 1}}}}}}),
       false});
  const auto first = call(ask("ช่วยดู"));
  ASSERT_TRUE(first.resolved) << first.value;
  EXPECT_EQ(first.value["text"], "ดูก่อน");
  EXPECT_EQ(first.value["toolCalls"],
            json::array({{{"id", "zv-1"}, {"name", "look"}, {"args", {{"t", 1}}}}}));
  EXPECT_EQ(first.value["raw"],
            json::array({{{"text", "ดูก่อน"}},
                         {{"functionCall", {{"name", "look"}, {"args", {{"t", 1}}}}}}}));
  EXPECT_EQ(first.value["outputTokens"], 26);  // candidates plus thoughts
  EXPECT_EQ(first.channel->messages(),
            (std::vector<json>{kModeEvent, delta_event("ดู"), delta_event("ก่อน")}));

  const auto sent = gemini_.requests().at(0);
  EXPECT_EQ(sent.path, "/v1beta/models/gemini-3.8-flash:streamGenerateContent");
  EXPECT_EQ(sent.query, "alt=sse");  // the key travels in its header only
  EXPECT_EQ(sent.header("x-goog-api-key"), gemini_.key());

  gemini_.stream({fakes::gemini_tool_turn({.text_deltas = {"แมว"}}), false});
  json request = ask("ช่วยดู");
  request["messages"].push_back(
      {{"role", "assistant"}, {"text", "ดูก่อน"}, {"toolCalls", first.value["toolCalls"]}});
  request["messages"].push_back(
      {{"role", "user"},
       {"toolResults",
        json::array({{{"id", "zv-1"}, {"name", "look"}, {"content", R"({"cat":true})"}}})}});
  ASSERT_TRUE(call(request).resolved);
  const json contents = gemini_.json_bodies().at(1)["contents"];
  EXPECT_EQ(contents[1],
            json({{"role", "model"},
                  {"parts",
                   json::array({{{"text", "ดูก่อน"}},
                                {{"functionCall", {{"name", "look"}, {"args", {{"t", 1}}}}}}})}}));
  EXPECT_EQ(
      contents[2],
      json({{"role", "user"},
            {"parts",
             json::array({{{"functionResponse",
                            {{"name", "look"}, {"response", {{"result", {{"cat", true}}}}}}}}})}}));
}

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
  for (const auto mode : {AiMode::rorov, AiMode::local}) {
    use_brain(KeyProvider::anthropic, mode);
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
  use_brain(KeyProvider::gemini, AiMode::custom, {{"gemini", RoleModels{.main = "gemini-exp-7"}}});
  const json chunk = {
      {"candidates", json::array({{{"content", {{"parts", json::array({{{"text", "ok"}}})}}},
                                   {"finishReason", "STOP"}}})}};
  gemini_.stream({{"data: " + chunk.dump() + "\r\n\r\n"}, false});
  const auto result = call(ask("hi"));
  ASSERT_TRUE(result.resolved) << result.value;
  EXPECT_EQ(result.value["model"], "gemini-exp-7");
  EXPECT_EQ(gemini_.called_models(), std::vector<std::string>{"gemini-exp-7"});

  // A name the settings accept but Gemini's address may not carry is refused before sending.
  use_brain(KeyProvider::gemini, AiMode::custom, {{"gemini", RoleModels{.main = "gemini:x"}}});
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
  EXPECT_EQ(result.error(), (AiError{"timeout", "Claude ตอบช้าเกินไป ลองใหม่อีกครั้ง"}));
}

class AgentImagesTest : public AgentCommandTest {
 protected:
  std::string write(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
};

TEST_F(AgentImagesTest, PicturesInsideTheProjectsGoAlongOthersAreRefused) {
  const std::string png = std::string("\x89PNG\r\n\x1A\n", 8) + "frame";
  const auto inside = write(projects_root() / "p1" / "frame.png", png);
  json request = ask("ดูรูป");
  request["messages"][0]["images"] = json::array({inside});
  const auto ok = call(request);
  ASSERT_TRUE(ok.resolved) << ok.value;
  EXPECT_EQ(
      anthropic_.json_bodies().at(0)["messages"][0]["content"][0],
      json(
          {{"type", "image"},
           {"source",
            {{"type", "base64"}, {"media_type", "image/png"}, {"data", "iVBORw0KGgpmcmFtZQ=="}}}}));

  const auto outside = write(temp() / "elsewhere" / "secret.png", png);
  std::filesystem::create_symlink(outside, projects_root() / "p1" / "link.png");
  request["messages"][0]["images"] = json::array({(projects_root() / "p1" / "link.png").string()});
  const auto refused = call(request);
  EXPECT_EQ(refused.value, rejection("invalid_request", "ส่งได้เฉพาะรูปในโฟลเดอร์โปรเจกต์ของแอป"));
  EXPECT_TRUE(refused.channel->messages().empty());  // refused before the turn registered

  write(projects_root() / "p1" / "frame.jpg", png);
  request["messages"][0]["images"] = json::array({(projects_root() / "p1" / "frame.jpg").string()});
  EXPECT_EQ(call(request).value, rejection("invalid_request", "นามสกุลไฟล์ไม่ตรงกับชนิดรูป"));
  EXPECT_EQ(anthropic_.requests().size(), 1u);
}

// The validation rules with their limits, as a table of request → first broken rule.
TEST(AgentValidationTest, LimitsAndEmptiness) {
  const auto message = [](std::string text) {
    AgentMessage m;
    m.text = std::move(text);
    return m;
  };
  const auto with = [&](std::size_t messages, std::size_t tools, std::size_t text_bytes) {
    AgentRequest request;
    for (std::size_t i = 0; i < messages; ++i) {
      request.messages.push_back(message("x"));
    }
    request.messages[0].text.assign(text_bytes - messages + 1, 'a');
    request.tools.resize(tools);
    return request;
  };
  const auto error_of = [](const AgentRequest& request) -> std::string {
    const auto fault = validate_agent_request(request);
    return fault ? fault->text : "passes";
  };
  EXPECT_EQ(error_of(with(120, 64, 1'500'000)), "passes");
  EXPECT_EQ(error_of(with(121, 0, 200)), "บทสนทนายาวเกินไป เริ่มแชตใหม่");
  EXPECT_EQ(error_of(with(1, 65, 10)), "เครื่องมือมากเกินไป");
  EXPECT_EQ(error_of(with(2, 0, 1'500'001)), "เนื้อหายาวเกินกว่าที่ส่งได้ในครั้งเดียว");
  EXPECT_EQ(error_of(AgentRequest{}), "คำขอไม่มีข้อความ");

  // The size counts the system text, tool results and replayed turns as compact JSON.
  AgentRequest sized = with(1, 0, 10);
  sized.system.assign(1'499'970, 's');
  sized.messages[0].tool_results.push_back({"id", "n", std::string(10, 'c'), false});
  AgentMessage replay;
  replay.role = ChatRole::assistant;
  replay.raw = json::array({"1234567"});  // ["1234567"]: 11 bytes
  sized.messages.push_back(replay);
  EXPECT_EQ(error_of(sized), "เนื้อหายาวเกินกว่าที่ส่งได้ในครั้งเดียว");  // 1,500,001
  sized.system.pop_back();
  EXPECT_EQ(error_of(sized), "passes");

  AgentRequest blank = with(2, 0, 10);
  blank.messages[1].text = "  \u3000 ";
  EXPECT_EQ(error_of(blank), "มีข้อความว่างในคำขอ");
  blank.messages[1].images = {"/p/a.png"};
  EXPECT_EQ(error_of(blank), "passes");
  blank.messages[1].images.clear();
  blank.messages[1].raw = json::object();
  EXPECT_EQ(error_of(blank), "passes");

  AgentRequest assistant_first = with(1, 0, 10);
  assistant_first.messages[0].role = ChatRole::assistant;
  EXPECT_EQ(error_of(assistant_first), "ข้อความแรกต้องมาจากผู้ใช้");
}

}  // namespace
}  // namespace zorvik::ai::agent_testing
