/*
 * Checks how JSON for an agent request becomes an `AgentRequest`, or a text that says what is
 * wrong with it. The decoding tests go through `decode`, which parses the text and hands the value
 * to `decode_agent_request`; they cover defaults, records given as objects or as arrays, null
 * handling and the exact wording of refusals. The last test builds an `AgentMessage` by hand and
 * checks when `raw_for_provider` gives out its stored `raw` value.
 */
#include "ai/agent/agent_request.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zorvik::ai {
namespace {

using nlohmann::json;

// `json::parse` throws on malformed text, so a typo in a test's JSON shows up as an exception and
// not as an error string in the result.
std::expected<AgentRequest, std::string> decode(std::string_view text) {
  return decode_agent_request(json::parse(text));
}

TEST(AgentRequestTest, OnlyMessagesTakesTheDefaults) {
  const auto request = decode(R"({"messages":[{"role":"assistant","text":"hi"}]})");
  // The macro evaluates the streamed part only when the assertion fails, so `error()` is not read
  // from a result that holds a value.
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->system, "");
  EXPECT_TRUE(request->tools.empty());
  EXPECT_FALSE(request->max_tokens);
  ASSERT_EQ(request->messages.size(), 1u);
  const auto& message = request->messages[0];
  EXPECT_EQ(message.role, ChatRole::assistant);
  EXPECT_EQ(message.text, "hi");
  EXPECT_TRUE(message.tool_calls.empty());
  EXPECT_TRUE(message.tool_results.empty());
  EXPECT_TRUE(message.images.empty());
  EXPECT_FALSE(message.raw);
  EXPECT_FALSE(message.raw_provider);
}

TEST(AgentRequestTest, ReadsEveryMemberAndSkipsUnknownKeys) {
  // 4294967295 is 2^32 - 1, the largest count accepted; one more is refused in the table below.
  // Besides `extra`, the message's `id` and `at` are unknown keys. The second message gives its
  // role as a one-key object, which must read the same as the plain string "assistant".
  const auto request = decode(R"({
    "system": "sys", "maxTokens": 4294967295, "extra": 1,
    "tools": [{"name": "cut", "description": "cuts", "inputSchema": {"type": "object"}}],
    "messages": [
      {"id": "m1", "at": 17, "text": "go", "images": ["/p/a.png"],
       "toolResults": [{"id": "t1", "name": "cut", "content": "ok"}]},
      {"role": {"assistant": null}, "toolCalls": [{"id": "t2", "name": "cut", "args": [1]}],
       "raw": [{"type": "text"}], "rawProvider": "anthropic"}
    ]})");
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->system, "sys");
  EXPECT_EQ(request->max_tokens, 4294967295u);
  ASSERT_EQ(request->tools.size(), 1u);
  EXPECT_EQ(request->tools[0].input_schema, json({{"type", "object"}}));
  const auto& first = request->messages[0];
  EXPECT_FALSE(first.role);  // treated as the user's
  EXPECT_EQ(first.images, std::vector<std::string>{"/p/a.png"});
  ASSERT_EQ(first.tool_results.size(), 1u);
  EXPECT_FALSE(first.tool_results[0].is_error);
  const auto& second = request->messages[1];
  EXPECT_EQ(second.role, ChatRole::assistant);
  EXPECT_EQ(second.tool_calls[0].args, json::array({1}));
  EXPECT_EQ(second.raw, json::array({{{"type", "text"}}}));
}

TEST(AgentRequestTest, RecordsMayComeAsArraysOfTheirValuesInDeclarationOrder) {
  // The request's order is system, messages, tools, maxTokens; a message's is role, text,
  // toolResults, images, toolCalls, raw, rawProvider. Trailing values that have a default may be
  // left out: the request stops after three of its four, the second message after three of its
  // seven.
  const auto request = decode(R"(["sys",
    [["assistant", "hi", [], [], [["t1", "cut", {"a": 1}]], null, null],
     [null, "", [["t1", "cut", "ok", true]]]],
    [["cut", "cuts", {"type": "object"}]]])");
  ASSERT_TRUE(request) << request.error();
  EXPECT_EQ(request->system, "sys");
  EXPECT_FALSE(request->max_tokens);
  ASSERT_EQ(request->messages.size(), 2u);
  EXPECT_EQ(request->messages[0].role, ChatRole::assistant);
  EXPECT_EQ(request->messages[0].tool_calls.at(0).args, json({{"a", 1}}));
  EXPECT_FALSE(request->messages[0].raw);
  EXPECT_FALSE(request->messages[1].role);
  EXPECT_TRUE(request->messages[1].tool_results.at(0).is_error);
  EXPECT_EQ(request->tools.at(0).name, "cut");
}

TEST(AgentRequestTest, NullMeansAbsentOnlyWhereAllowed) {
  // `text` is left out here and becomes an empty string; an explicit null for it is a refusal, as
  // the next test shows.
  const auto request =
      decode(R"({"maxTokens":null,"messages":[{"role":null,"raw":null,"rawProvider":null}]})");
  ASSERT_TRUE(request) << request.error();
  EXPECT_FALSE(request->max_tokens);
  EXPECT_FALSE(request->messages[0].role);
  EXPECT_EQ(request->messages[0].text, "");
  EXPECT_FALSE(request->messages[0].raw);
}

TEST(AgentRequestTest, RefusalsNameWhatIsWrong) {
  const struct {
    const char* request;
    // Compared in full, so a change of wording breaks the test. An error inside a nested value
    // starts with its path, which uses the JSON key names even when the record came as an array.
    // "invalid length" reports how many elements were given: 0 for `[]`, 2 for `["id", "name"]`.
    const char* error;
  } cases[] = {
      {R"({})", "missing field `messages`"},
      {R"([])", "invalid length 0, expected struct AgentRequest with 4 elements"},
      {R"(["", [], [], null, 1])", "invalid length 5, expected fewer elements in array"},
      {R"({"messages":[[null, "a", [], [], [["id", "name"]]]]})",
       "messages[0].toolCalls[0]: invalid length 2, expected struct ToolCall with 3 elements"},
      {R"("go")", "invalid type: string \"go\", expected struct AgentRequest"},
      {R"({"messages":[],"maxTokens":-1})", "maxTokens: invalid value: integer `-1`, expected u32"},
      {R"({"messages":[],"maxTokens":1.5})",
       "maxTokens: invalid type: floating point `1.5`, expected u32"},
      {R"({"messages":[],"maxTokens":4294967296})",
       "maxTokens: invalid value: integer `4294967296`, expected u32"},
      {R"({"messages":[{"role":"system"}]})",
       "messages[0].role: unknown variant `system`, expected one of `user`, `assistant`"},
      {R"({"messages":[{"text":null}]})",
       "messages[0].text: invalid type: null, expected a string"},
      {R"({"messages":[],"system":null})", "system: invalid type: null, expected a string"},
      {R"({"messages":[],"tools":null})", "tools: invalid type: null, expected a sequence"},
      {R"({"messages":[{},{"toolResults":[{"id":"a","name":"b","content":"c","isError":"true"}]}]})",
       "messages[1].toolResults[0].isError: invalid type: string \"true\", expected a boolean"},
      {R"({"messages":[{"toolCalls":[{"id":"a","name":"b"}]}]})",
       "messages[0].toolCalls[0]: missing field `args`"},
      {R"({"messages":[7]})",
       "messages[0]: invalid type: integer `7`, expected struct AgentMessage"},
      {R"({"messages":[],"tools":[{"name":"a","description":"b"}]})",
       "tools[0]: missing field `inputSchema`"},
      {R"({"messages":[{"text":"a\u0000","images":["/p/a.png\u0000.txt"]}]})",
       "messages[0].images[0]: the text holds a NUL character (U+0000)"},
      {R"({"messages":[[null, "", [], ["/p/a.png\u0000"]]]})",
       "messages[0].images[0]: the text holds a NUL character (U+0000)"},
  };
  for (const auto& item : cases) {
    const auto request = decode(item.request);
    // A request that is wrongly accepted has no error to read, so this ends the whole test, while
    // a wrong message below only fails its own row.
    ASSERT_FALSE(request) << item.request;
    EXPECT_EQ(request.error(), item.error) << item.request;
  }
}

TEST(AgentRequestTest, RawIsGivenOnlyToTheProviderThatMadeIt) {
  AgentMessage message;
  message.raw = json::array({1});
  message.raw_provider = "OpenAI";
  // The name is matched with its case, so "OpenAI" does not count as "openai".
  EXPECT_EQ(raw_for_provider(message, "openai"), nullptr);
  message.raw_provider = "openai";
  ASSERT_NE(raw_for_provider(message, "openai"), nullptr);
  EXPECT_EQ(*raw_for_provider(message, "openai"), json::array({1}));
  message.raw_provider.reset();
  // `raw` is still set here, but without a recorded provider it is given to nobody.
  EXPECT_EQ(raw_for_provider(message, "openai"), nullptr);
}

}  // namespace
}  // namespace zorvik::ai
