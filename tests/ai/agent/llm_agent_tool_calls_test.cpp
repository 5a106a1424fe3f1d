// `llm_agent` through the command table against the provider fakes: tool calls streamed in
// pieces, and each provider's own turn items sent back to it unchanged.
#include "ai/agent/agent_command.hpp"
#include "ai/agent/agent_test_harness.hpp"

namespace zorvik::ai::agent_testing {
namespace {

using fakes::ScriptedToolCall;
using nlohmann::json;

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
  use_brain(aicore::KeyProvider::openai);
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
  use_brain(aicore::KeyProvider::gemini);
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

}  // namespace
}  // namespace zorvik::ai::agent_testing
