/*
 * Checks how one provider-neutral agent request becomes the JSON body and the HTTP request of
 * Anthropic, OpenAI and Gemini. Most body tests share conversation(), so the same turns can be
 * compared across the three formats. The tests only build requests and compare them; nothing is
 * sent. Bodies are compared as parsed JSON, so key order does not matter but array order does.
 */
#include "ai/agent/agent_adapters.hpp"
#include "ai/agent/agent_turn.hpp"

#include <gtest/gtest.h>

namespace zorvik::ai {
namespace {

using nlohmann::json;

// A request that does not decode is recorded as a failure, and the test goes on with an empty
// request, so later mismatches may only follow from the first one. Text that is not JSON makes
// json::parse throw instead.
AgentRequest request_from(std::string_view text) {
  auto request = decode_agent_request(json::parse(text));
  EXPECT_TRUE(request) << request.error();
  return request.value_or(AgentRequest{});
}

// A user turn with a tool result, a picture and text; an assistant turn with text and two calls
// (one with arguments that are not an object); then the user's answer.
AgentRequest conversation() {
  // The first message names no role, and the body tests expect it as "user". The last one has
  // blank text beside its tool results, to show that blank text adds nothing to a body.
  AgentRequest request = request_from(R"({
    "system": "be brief",
    "tools": [{"name": "cut", "description": "cuts", "inputSchema": {"type": "object"}}],
    "messages": [
      {"text": "look", "images": ["/p/a.png"]},
      {"role": "assistant", "text": "ok",
       "toolCalls": [{"id": "c1", "name": "cut", "args": {"at": 1}},
                     {"id": "zv-1", "name": "cut", "args": [1]}]},
      {"role": "user", "text": "  ",
       "toolResults": [{"id": "c1", "name": "cut", "content": "{\"done\":true}"},
                       {"id": "zv-1", "name": "cut", "content": "bad", "isError": true}]}
    ]})");
  // The JSON carries only the picture's path. The loaded data is put in by hand, so the tests need
  // no file on disk.
  request.messages[0].loaded_images.push_back({"/p/a.png", "image/png", "QUJD"});
  return request;
}

// Gives the first header whose name matches exactly, case included. The marker text keeps a
// missing header apart from one with an empty value.
std::string header(const aicore::ProviderRequest& request, std::string_view name) {
  for (const auto& pair : request.headers) {
    if (pair.name == name) {
      return pair.value;
    }
  }
  return "<absent>";
}

// No wish gives 8000; a given one is held between 256 and 32000, so 100 is raised, 50000 is cut
// and 1000 passes unchanged.
TEST(AgentAdaptersTest, OutputTokenLimit) {
  EXPECT_EQ(agent_output_token_limit(std::nullopt), 8000u);
  EXPECT_EQ(agent_output_token_limit(100), 256u);
  EXPECT_EQ(agent_output_token_limit(50000), 32000u);
  EXPECT_EQ(agent_output_token_limit(1000), 1000u);
}

TEST(AgentAdaptersTest, AnthropicBody) {
  const json body = anthropic_agent_body(conversation(), "claude-sonnet-4-6-20260101");
  EXPECT_EQ(body["model"], "claude-sonnet-4-6-20260101");
  EXPECT_EQ(body["max_tokens"], 8000);
  EXPECT_EQ(body["stream"], true);
  EXPECT_EQ(body["system"], "be brief");
  // This model name brings an effort setting; the "claude-3-haiku" body at the end of the test
  // must have none.
  EXPECT_EQ(body["output_config"], json({{"effort", "medium"}}));
  EXPECT_EQ(
      body["tools"],
      json::array(
          {{{"name", "cut"}, {"description", "cuts"}, {"input_schema", {{"type", "object"}}}}}));
  // The picture comes before the text, though the message lists its text first.
  EXPECT_EQ(
      body["messages"][0],
      json({{"role", "user"},
            {"content",
             json::array(
                 {{{"type", "image"},
                   {"source", {{"type", "base64"}, {"media_type", "image/png"}, {"data", "QUJD"}}}},
                  {{"type", "text"}, {"text", "look"}}})}}));
  // The arguments of "c1" pass through, while the array [1] of "zv-1" is replaced by an empty
  // object.
  EXPECT_EQ(
      body["messages"][1],
      json({{"role", "assistant"},
            {"content",
             json::array(
                 {{{"type", "text"}, {"text", "ok"}},
                  {{"type", "tool_use"}, {"id", "c1"}, {"name", "cut"}, {"input", {{"at", 1}}}},
                  {{"type", "tool_use"},
                   {"id", "zv-1"},
                   {"name", "cut"},
                   {"input", json::object()}}})}}));
  // Comparing the whole array also proves that the blank text made no third block. is_error is
  // written out even when false.
  EXPECT_EQ(body["messages"][2]["content"], json::array({{{"type", "tool_result"},
                                                          {"tool_use_id", "c1"},
                                                          {"content", "{\"done\":true}"},
                                                          {"is_error", false}},
                                                         {{"type", "tool_result"},
                                                          {"tool_use_id", "zv-1"},
                                                          {"content", "bad"},
                                                          {"is_error", true}}}));

  // A blank system text and missing tools leave their keys out altogether instead of sending empty
  // values.
  const json plain = anthropic_agent_body(
      request_from(R"({"system":" ","messages":[{"text":"x"}]})"), "claude-3-haiku");
  EXPECT_FALSE(plain.contains("output_config"));
  EXPECT_FALSE(plain.contains("system"));
  EXPECT_FALSE(plain.contains("tools"));
}

// A raw turn is a provider's own content, kept to be sent back unchanged. It may only go to the
// provider named in raw_provider; for another one the turn is rebuilt from its text and calls.
TEST(AgentAdaptersTest, RawIsReplayedOnlyToItsProvider) {
  const json raw = json::array({{{"type", "thinking"}, {"thinking", "t"}, {"signature", "s"}}});
  AgentRequest request =
      request_from(R"({"messages":[{"text":"a"},{"role":"assistant","text":"b"}]})");
  request.messages[1].raw = raw;
  request.messages[1].raw_provider = "anthropic";
  // The raw array takes the place of the whole content, so the turn's text "b" does not appear
  // beside it.
  EXPECT_EQ(anthropic_agent_body(request, "m")["messages"][1]["content"], raw);
  // Only the provider's name changes here, and that alone makes the builder fall back to the text.
  request.messages[1].raw_provider = "openai";
  EXPECT_EQ(anthropic_agent_body(request, "m")["messages"][1]["content"],
            json::array({{{"type", "text"}, {"text", "b"}}}));
  // For OpenAI a raw that is not an array is ignored and the turn rebuilt.
  request.messages[1].raw = json::object();
  // raw_provider is still "openai" here, so it is the type of raw that decides. The rebuilt turn
  // has its text as a bare string, not as a list of blocks.
  EXPECT_EQ(openai_agent_body(request, "m")["input"][1],
            json({{"role", "assistant"}, {"content", "b"}}));
}

TEST(AgentAdaptersTest, OpenAiBody) {
  AgentRequest request = conversation();
  // The previous turn as OpenAI gave it: a reasoning item and a function call, sent back as is.
  const json reasoning = {{"type", "reasoning"},
                          {"id", "rs_1"},
                          {"encrypted_content", "ENC=="},
                          {"summary", json::array()}};
  const json call = {
      {"type", "function_call"}, {"call_id", "c1"}, {"name", "cut"}, {"arguments", "{\"at\":1}"}};
  // The raw turn holds one call and no text, unlike the turn it stands for, so the expected input
  // below shows which of the two was used.
  request.messages[1].raw = json::array({reasoning, call});
  request.messages[1].raw_provider = "openai";
  const json body = openai_agent_body(request, "o3-mini");
  EXPECT_EQ(body["store"], false);
  EXPECT_EQ(body["stream"], true);
  EXPECT_EQ(body["max_output_tokens"], 8000);
  EXPECT_EQ(body["instructions"], "be brief");
  EXPECT_EQ(body["include"], json::array({"reasoning.encrypted_content"}));
  EXPECT_EQ(body["reasoning"], json({{"effort", "medium"}}));
  EXPECT_EQ(body["tools"][0], json({{"type", "function"},
                                    {"name", "cut"},
                                    {"description", "cuts"},
                                    {"parameters", {{"type", "object"}}},
                                    {"strict", false}}));
  // The raw items are placed straight into the input list, not wrapped in a message. The text "ok"
  // and the call "zv-1" are gone with the rebuilt turn, yet both tool results still follow, since
  // they belong to the next message. A failed result is sent as plain output without an error
  // mark.
  EXPECT_EQ(
      body["input"],
      json::array(
          {{{"role", "user"},
            {"content", json::array({{{"type", "input_image"},
                                      {"image_url", "data:image/png;base64,QUJD"},
                                      {"detail", "low"}},
                                     {{"type", "input_text"}, {"text", "look"}}})}},
           reasoning,
           call,
           {{"type", "function_call_output"}, {"call_id", "c1"}, {"output", "{\"done\":true}"}},
           {{"type", "function_call_output"}, {"call_id", "zv-1"}, {"output", "bad"}}}));

  // raw is still a valid array; without a provider name it is ignored and the turn is rebuilt. The
  // model name changes as well, and with it the include and reasoning keys disappear.
  request.messages[1].raw_provider.reset();
  const json rebuilt = openai_agent_body(request, "claude-like");
  EXPECT_FALSE(rebuilt.contains("include"));
  EXPECT_FALSE(rebuilt.contains("reasoning"));
  // The rebuilt calls start at index 2, after the user's message and the assistant's text. Their
  // arguments are JSON written as a string, not an object.
  EXPECT_EQ(rebuilt["input"][2], json({{"type", "function_call"},
                                       {"call_id", "c1"},
                                       {"name", "cut"},
                                       {"arguments", "{\"at\":1}"}}));
  // The array [1] becomes the text of an empty object here too.
  EXPECT_EQ(rebuilt["input"][3]["arguments"], "{}");
}

TEST(AgentAdaptersTest, GeminiBody) {
  const json body = gemini_agent_body(conversation());
  EXPECT_EQ(body["generationConfig"], json({{"maxOutputTokens", 8000}}));
  EXPECT_EQ(body["systemInstruction"], json({{"parts", json::array({{{"text", "be brief"}}})}}));
  EXPECT_EQ(body["tools"],
            json::array({{{"functionDeclarations",
                           json::array({{{"name", "cut"},
                                         {"description", "cuts"},
                                         {"parametersJsonSchema", {{"type", "object"}}}}})}}}));
  EXPECT_EQ(
      body["contents"][0],
      json({{"role", "user"},
            {"parts", json::array({{{"inlineData", {{"mimeType", "image/png"}, {"data", "QUJD"}}}},
                                   {{"text", "look"}}})}}));
  // The assistant's role is called "model" here. The id "c1" is sent along but "zv-1" is left out,
  // both in the call and in its result below.
  EXPECT_EQ(
      body["contents"][1],
      json(
          {{"role", "model"},
           {"parts",
            json::array({{{"text", "ok"}},
                         {{"functionCall", {{"id", "c1"}, {"name", "cut"}, {"args", {{"at", 1}}}}}},
                         {{"functionCall", {{"name", "cut"}, {"args", json::object()}}}}})}}));
  // A result whose text is JSON is put in as parsed JSON under "result", and a failed one goes
  // under "error" as text.
  EXPECT_EQ(
      body["contents"][2],
      json({{"role", "user"},
            {"parts",
             json::array(
                 {{{"functionResponse",
                    {{"id", "c1"}, {"name", "cut"}, {"response", {{"result", {{"done", true}}}}}}}},
                  {{"functionResponse", {{"name", "cut"}, {"response", {{"error", "bad"}}}}}}})}}));

  // Text that is not JSON stays a string under the same "result" key, so the response is an object
  // in either case.
  const json words = gemini_agent_body(request_from(
      R"({"messages":[{"toolResults":[{"id":"x","name":"n","content":"plain words"}]}]})"));
  EXPECT_EQ(words["contents"][0]["parts"][0]["functionResponse"]["response"],
            json({{"result", "plain words"}}));
  EXPECT_FALSE(words.contains("systemInstruction"));
  EXPECT_FALSE(words.contains("tools"));
}

TEST(AgentAdaptersTest, RequestsCarryUrlKeyAndStreamHeaders) {
  const AgentRequest request = request_from(R"({"messages":[{"text":"hi"}]})");
  const auto anthropic = build_agent_request(AgentProvider::anthropic, "k-a", "claude-x", request);
  // The assertion ends the test here if building failed, so the result is not dereferenced without
  // a value.
  ASSERT_TRUE(anthropic);
  EXPECT_EQ(anthropic->url, "https://api.anthropic.com/v1/messages");
  EXPECT_EQ(header(*anthropic, "x-api-key"), "k-a");
  EXPECT_EQ(header(*anthropic, "anthropic-version"), "2023-06-01");
  EXPECT_EQ(header(*anthropic, "accept"), "text/event-stream");
  EXPECT_EQ(header(*anthropic, "content-type"), "application/json");
  EXPECT_EQ(anthropic->timeout, std::chrono::seconds(600));

  const auto openai = build_agent_request(AgentProvider::openai, "k-o", "gpt-6.1-sol", request);
  ASSERT_TRUE(openai);
  EXPECT_EQ(openai->url, "https://api.openai.com/v1/responses");
  EXPECT_EQ(header(*openai, "authorization"), "Bearer k-o");

  // The model name becomes part of the URL path for this provider. Digits, dots, hyphens and
  // underscores must pass unchanged, while the key travels in a header and stays out of the URL.
  const auto gemini =
      build_agent_request(AgentProvider::gemini, "k-g", "gemini-3.8_flash.x", request);
  ASSERT_TRUE(gemini);
  EXPECT_EQ(gemini->url,
            "https://generativelanguage.googleapis.com/v1beta/models/"
            "gemini-3.8_flash.x:streamGenerateContent?alt=sse");
  EXPECT_EQ(header(*gemini, "x-goog-api-key"), "k-g");
  // A space, a slash and a question mark would each change the URL's shape, so such names must be
  // refused before a request is built.
  for (const char* bad : {"gemini 3", "models/../x", "a?key=1"}) {
    const auto refused = build_agent_request(AgentProvider::gemini, "k", bad, request);
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error(), aicore::invalid_request_kind("ชื่อโมเดลของ Gemini ไม่ถูกต้อง"));
  }
}

}  // namespace
}  // namespace zorvik::ai
