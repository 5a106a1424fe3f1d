/*
 * Feeds hand-built server-sent events into an `AgentStreamState` and checks the reply or error
 * that comes out, with no network involved. Each event goes through `agent_stream_event`, which
 * updates the state and may answer a piece of visible text; `agent_turn_outcome` then takes the
 * state over and turns it into an `AgentReply` or an `AiErrorKind`, so it has to come after the
 * last event. The Anthropic, OpenAI and Gemini formats have their own tests because each marks
 * text, tool calls and the end of a turn differently. The closing tests cover the sorting of
 * provider error codes and the JSON form of a reply.
 */
#include "ai/agent/agent_turn.hpp"

#include "ai/llm/llm_test_inputs.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorvik::ai {
namespace {

using nlohmann::json;
using testing::json_event;
using testing::named_json_event;
using Type = aicore::AiErrorKind::Type;

// Applies the events and answers the deltas they gave.
std::vector<std::string> apply(AgentStreamState& state, const std::vector<SseEvent>& events) {
  std::vector<std::string> deltas;
  for (const auto& item : events) {
    auto delta = agent_stream_event(state, item);
    // An `ASSERT_` macro returns without a value and so cannot be used in a function that returns
    // a vector. The check below therefore has to cope with a failed event as well.
    EXPECT_TRUE(delta) << item.data;
    // There are two layers: the outer one says whether the event was accepted, the inner one
    // whether it gave visible text. Most bookkeeping events are accepted and give none.
    if (delta && *delta) {
      deltas.push_back(**delta);
    }
  }
  return deltas;
}

// The index ties a block's events together: later deltas and the stop event name the block only by
// this number.
json block_start(int index, json block) {
  return {{"type", "content_block_start"}, {"index", index}, {"content_block", std::move(block)}};
}
json block_delta(int index, json delta) {
  return {{"type", "content_block_delta"}, {"index", index}, {"delta", std::move(delta)}};
}
json block_stop(int index) {
  return {{"type", "content_block_stop"}, {"index", index}};
}
// `piece` is a fragment of JSON text sent as a string, so it need not be valid JSON by itself.
json input_piece(int index, std::string piece) {
  return block_delta(index, {{"type", "input_json_delta"}, {"partial_json", std::move(piece)}});
}
// Marks the normal end of an Anthropic turn. Without it the outcome is `stream_cut`, even when
// text has arrived.
const json kMessageStop = {{"type", "message_stop"}};

TEST(AnthropicAgentStreamTest, RebuildsTextThinkingAndToolCalls) {
  AgentStreamState state(AgentProvider::anthropic);
  const auto deltas = apply(
      state,
      {json_event({{"type", "message_start"},
                   {"message", {{"model", "claude-x"}, {"usage", {{"input_tokens", 12}}}}}}),
       json_event(block_start(0, {{"type", "thinking"}, {"thinking", ""}, {"signature", ""}})),
       json_event(block_delta(0, {{"type", "thinking_delta"}, {"thinking", "hmm "}})),
       json_event(block_delta(0, {{"type", "thinking_delta"}, {"thinking", "ok"}})),
       json_event(block_delta(0, {{"type", "signature_delta"}, {"signature", "SIG"}})),
       json_event(block_stop(0)), json_event(block_start(1, {{"type", "text"}, {"text", ""}})),
       json_event(block_delta(1, {{"type", "text_delta"}, {"text", "ตัด"}})),
       json_event(block_delta(1, {{"type", "text_delta"}, {"text", "เลย"}})),
       json_event(block_stop(1)),
       // The tool input arrives in two pieces that only together form an object.
       json_event(block_start(
           2, {{"type", "tool_use"}, {"id", "tu_1"}, {"name", "cut"}, {"input", json::object()}})),
       json_event(input_piece(2, R"({"from": 1,)")), json_event(input_piece(2, R"( "to": 2})")),
       json_event(block_stop(2)),
       // No input pieces: the start event's input stays.
       json_event(block_start(
           3, {{"type", "tool_use"}, {"id", "tu_2"}, {"name", "look"}, {"input", {{"at", 3}}}})),
       json_event(block_stop(3)),
       // A delta for a block that never started is ignored.
       json_event(block_delta(9, {{"type", "text_delta"}, {"text", "lost"}})),
       json_event({{"type", "message_delta"},
                   {"delta", {{"stop_reason", "tool_use"}}},
                   {"usage", {{"output_tokens", 40}}}}),
       SseEvent{std::nullopt, "  [DONE]  "}, SseEvent{std::nullopt, "not json"},
       json_event(kMessageStop)});
  // Only text deltas for a started block are passed on. Thinking, signature and tool input pieces
  // are collected silently, and the "[DONE]" and "not json" events are skipped without an error,
  // since `apply` expects every event to be accepted.
  EXPECT_EQ(deltas, (std::vector<std::string>{"ตัด", "เลย"}));

  const auto reply = agent_turn_outcome(std::move(state));
  ASSERT_TRUE(reply) << aicore::ai_error_code(reply.error());
  EXPECT_EQ(reply->text, "ตัดเลย");
  EXPECT_EQ(reply->provider, "anthropic");
  EXPECT_EQ(reply->model, "claude-x");
  EXPECT_EQ(reply->stop_reason, "tool_use");
  EXPECT_FALSE(reply->truncated);
  // The two counts come from different events: 12 from `message_start` and 40 from
  // `message_delta`.
  EXPECT_EQ(reply->input_tokens, 12u);
  EXPECT_EQ(reply->output_tokens, 40u);
  ASSERT_EQ(reply->tool_calls.size(), 2u);
  EXPECT_EQ(reply->tool_calls[0].id, "tu_1");
  // The pieces `{"from": 1,` and ` "to": 2}` are joined before they are parsed; parsing either one
  // alone would fail.
  EXPECT_EQ(reply->tool_calls[0].args, json({{"from", 1}, {"to", 2}}));
  EXPECT_EQ(reply->tool_calls[1].args, json({{"at", 3}}));
  // `raw` holds the blocks in index order with their deltas merged in: the thinking text is "hmm "
  // + "ok", the signature is filled in, and the tool input is a parsed object instead of the
  // streamed text.
  EXPECT_EQ(
      reply->raw,
      json::array(
          {{{"type", "thinking"}, {"thinking", "hmm ok"}, {"signature", "SIG"}},
           {{"type", "text"}, {"text", "ตัดเลย"}},
           {{"type", "tool_use"},
            {"id", "tu_1"},
            {"name", "cut"},
            {"input", {{"from", 1}, {"to", 2}}}},
           {{"type", "tool_use"}, {"id", "tu_2"}, {"name", "look"}, {"input", {{"at", 3}}}}}));
}

TEST(AnthropicAgentStreamTest, HalfJsonInputIsHandedBackAsInvalid) {
  AgentStreamState state(AgentProvider::anthropic);
  apply(state,
        {json_event(block_start(
             0, {{"type", "tool_use"}, {"id", "a"}, {"name", "cut"}, {"input", json::object()}})),
         json_event(input_piece(0, R"(  {"from": 1, "to")")), json_event(block_stop(0)),
         json_event(block_start(
             1, {{"type", "tool_use"}, {"id", "b"}, {"name", "cut"}, {"input", json::object()}})),
         json_event(input_piece(1, "[1, 2]")), json_event(block_stop(1)),
         // An empty text block is dropped from the replayed turn.
         json_event(block_start(2, {{"type", "text"}, {"text", ""}})), json_event(kMessageStop)});
  const auto reply = agent_turn_outcome(std::move(state));
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->tool_calls.size(), 2u);
  // The unreadable text is kept for the caller under `__invalid_json`, without the two spaces that
  // preceded it in the stream.
  EXPECT_EQ(reply->tool_calls[0].args, json({{"__invalid_json", R"({"from": 1, "to")"}}));
  // `[1, 2]` is valid JSON, but tool arguments must be an object, so it is treated like broken
  // text.
  EXPECT_EQ(reply->tool_calls[1].args, json({{"__invalid_json", "[1, 2]"}}));
  // In the replayed turn the bad inputs become empty objects, so the `__invalid_json` marker
  // appears only in `tool_calls`.
  EXPECT_EQ(reply->raw,
            json::array(
                {{{"type", "tool_use"}, {"id", "a"}, {"name", "cut"}, {"input", json::object()}},
                 {{"type", "tool_use"}, {"id", "b"}, {"name", "cut"}, {"input", json::object()}}}));
}

TEST(AnthropicAgentStreamTest, OutcomeRules) {
  {  // An error event decides even when the turn ended normally.
    AgentStreamState state(AgentProvider::anthropic);
    apply(state, {json_event({{"type", "error"}, {"error", {{"type", "overloaded_error"}}}}),
                  json_event(kMessageStop)});
    EXPECT_EQ(agent_turn_outcome(std::move(state)).error(),
              aicore::AiErrorKind::provider_error(529));
  }
  {  // Text arrived, but the end of turn never did.
    AgentStreamState state(AgentProvider::anthropic);
    apply(state, {json_event(block_start(0, {{"type", "text"}, {"text", ""}})),
                  json_event(block_delta(0, {{"type", "text_delta"}, {"text", "hi"}}))});
    // No stop event came, so the "hi" already collected is not returned as a finished reply.
    EXPECT_EQ(agent_turn_outcome(std::move(state)).error().type, Type::stream_cut);
  }
  {  // A refusal stop reason refuses even with text.
    AgentStreamState state(AgentProvider::anthropic);
    apply(state, {json_event(block_start(0, {{"type", "text"}, {"text", ""}})),
                  json_event(block_delta(0, {{"type", "text_delta"}, {"text", "no"}})),
                  json_event({{"type", "message_delta"}, {"delta", {{"stop_reason", "refusal"}}}}),
                  json_event(kMessageStop)});
    EXPECT_EQ(agent_turn_outcome(std::move(state)).error().type, Type::refused);
  }
  {  // The output limit cut the turn.
    AgentStreamState state(AgentProvider::anthropic);
    // The end event's data is an empty object here, so the name passed beside it has to identify
    // it. The turn has no content blocks at all and still counts as a reply.
    apply(state,
          {json_event({{"type", "message_delta"}, {"delta", {{"stop_reason", "max_tokens"}}}}),
           named_json_event("message_stop", json::object())});
    const auto reply = agent_turn_outcome(std::move(state));
    ASSERT_TRUE(reply);
    EXPECT_TRUE(reply->truncated);
    // The model name comes from `message_start`, which this stream does not have.
    EXPECT_EQ(reply->model, "");
  }
}

TEST(AgentStreamStateTest, ACollectedReplyPastItsCapFailsAsDecode) {
  // The cap counts more than the visible text: the 100 characters sent below would fit into 128 by
  // themselves, but together with what the block start already used they do not.
  AgentStreamState state(AgentProvider::anthropic, 128);
  EXPECT_TRUE(
      agent_stream_event(state, json_event(block_start(0, {{"type", "text"}, {"text", ""}}))));
  auto delta = agent_stream_event(
      state, json_event(block_delta(0, {{"type", "text_delta"}, {"text", std::string(100, 'a')}})));
  ASSERT_FALSE(delta);
  EXPECT_EQ(delta.error().type, Type::decode);
  // The failure stays in the state. Without that, the missing `message_stop` would make this
  // outcome `stream_cut`.
  EXPECT_EQ(agent_turn_outcome(std::move(state)).error().type, Type::decode);

  // A block index far beyond the blocks cannot make the state allocate without bound.
  AgentStreamState huge(AgentProvider::anthropic, 1024);
  // With a limit of 1024, an index of one billion has to be refused on the event itself, before
  // room is made for the blocks in between.
  EXPECT_FALSE(
      agent_stream_event(huge, json_event(block_start(1'000'000'000, {{"type", "text"}}))));
}

// Each string becomes a content part of its own, so a test can check that the parts of one message
// are joined.
json output_text_message(std::vector<std::string> texts) {
  json content = json::array();
  for (auto& text : texts) {
    content.push_back({{"type", "output_text"}, {"text", std::move(text)}});
  }
  return {{"type", "message"}, {"content", std::move(content)}};
}

json response_event(std::string type, json response) {
  return {{"type", std::move(type)}, {"response", std::move(response)}};
}

TEST(OpenAiAgentStreamTest, CompletedResponseGivesRawToolCallsAndFallbackText) {
  AgentStreamState state(AgentProvider::openai);
  // `arguments` is JSON text inside a string. The three calls cover blank text, valid JSON that is
  // not an object, and a proper object.
  const json output = json::array(
      {{{"type", "reasoning"}, {"id", "rs_1"}, {"encrypted_content", "ENC"}},
       output_text_message({"สวัส", "ดี"}),
       {{"type", "function_call"}, {"call_id", "c1"}, {"name", "cut"}, {"arguments", "   "}},
       {{"type", "function_call"}, {"call_id", "c2"}, {"name", "cut"}, {"arguments", " [1] "}},
       {{"type", "function_call"},
        {"call_id", "c3"},
        {"name", "cut"},
        {"arguments", R"({"a":1})"}}});
  apply(state,
        {json_event(response_event("response.created", {{"model", "gpt-early"}})),
         json_event(response_event("response.completed",
                                   {{"model", "gpt-6.1-sol-2026"},
                                    {"status", "completed"},
                                    {"output", output},
                                    {"usage", {{"input_tokens", 5}, {"output_tokens", 7}}}}))});
  const auto reply = agent_turn_outcome(std::move(state));
  ASSERT_TRUE(reply);
  // No text delta was streamed, so the text is put together from the parts of the final output:
  // "สวัส" + "ดี".
  EXPECT_EQ(reply->text, "สวัสดี");
  // The output list is kept unchanged, including the reasoning item with its encrypted content.
  EXPECT_EQ(reply->raw, output);
  // The completed response replaces the name that `response.created` gave earlier.
  EXPECT_EQ(reply->model, "gpt-6.1-sol-2026");
  EXPECT_EQ(reply->stop_reason, "completed");
  EXPECT_FALSE(reply->truncated);
  EXPECT_EQ(reply->input_tokens, 5u);
  ASSERT_EQ(reply->tool_calls.size(), 3u);
  // Blank arguments mean a call without arguments, not a broken one.
  EXPECT_EQ(reply->tool_calls[0].args, json::object());
  // The kept text still has its surrounding spaces, unlike the leading spaces dropped in the
  // Anthropic test above.
  EXPECT_EQ(reply->tool_calls[1].args, json({{"__invalid_json", " [1] "}}));
  EXPECT_EQ(reply->tool_calls[2].args, json({{"a", 1}}));
}

TEST(OpenAiAgentStreamTest, StreamedTextWinsAndIncompleteIsTruncated) {
  AgentStreamState state(AgentProvider::openai);
  const auto deltas = apply(
      state, {json_event({{"type", "response.output_text.delta"}, {"delta", "ab"}}),
              json_event({{"type", "response.output_text.delta"}, {"delta", "c"}}),
              json_event(response_event("response.incomplete",
                                        {{"status", "incomplete"},
                                         {"incomplete_details", {{"reason", "max_output_tokens"}}},
                                         {"output", json::array({output_text_message({"x"})})}}))});
  EXPECT_EQ(deltas, (std::vector<std::string>{"ab", "c"}));
  const auto reply = agent_turn_outcome(std::move(state));
  ASSERT_TRUE(reply);
  // The final output says "x", but text that was already streamed is kept, so the reply matches
  // the deltas that were given out.
  EXPECT_EQ(reply->text, "abc");
  EXPECT_TRUE(reply->truncated);
  // The reason inside `incomplete_details` is preferred to the plain status "incomplete".
  EXPECT_EQ(reply->stop_reason, "max_output_tokens");
}

TEST(OpenAiAgentStreamTest, ErrorsAndRefusals) {
  // The rows cover the places where an error can sit: at the top level of the event, under
  // `error`, and inside a failed response. In the first row a null code gives 529, not the 500
  // that the classifier gives an empty code, and the completed response after it does not clear
  // the error. The last row is a refusal with no visible text.
  const struct {
    std::vector<SseEvent> events;
    aicore::AiErrorKind expected;
  } cases[] = {
      {{json_event({{"type", "error"}, {"code", nullptr}}),
        json_event(response_event("response.completed", json::object()))},
       aicore::AiErrorKind::provider_error(529)},
      {{json_event({{"type", "error"}, {"error", {{"type", "rate_limit_exceeded"}}}})},
       aicore::AiErrorKind::of(Type::rate_limited)},
      {{json_event(
           response_event("response.failed", {{"error", {{"code", "insufficient_quota"}}}}))},
       aicore::AiErrorKind::of(Type::out_of_credit)},
      {{json_event({{"type", "response.refusal.delta"}, {"delta", "no"}}),
        json_event(response_event("response.completed", {{"output", json::array()}}))},
       aicore::AiErrorKind::of(Type::refused)},
  };
  for (const auto& item : cases) {
    // `agent_turn_outcome` takes the state over, so each row needs a fresh one.
    AgentStreamState state(AgentProvider::openai);
    apply(state, item.events);
    const auto outcome = agent_turn_outcome(std::move(state));
    ASSERT_FALSE(outcome);
    EXPECT_EQ(outcome.error(), item.expected) << item.events.front().data;
  }
  // A refusal that still produced visible text returns the text.
  AgentStreamState state(AgentProvider::openai);
  // The final output is empty, so "partly" can only come from the streamed delta.
  apply(state, {json_event({{"type", "response.output_text.delta"}, {"delta", "partly"}}),
                json_event({{"type", "response.refusal.done"}}),
                json_event(response_event("response.completed", {{"output", json::array()}}))});
  EXPECT_EQ(agent_turn_outcome(std::move(state))->text, "partly");
}

// `extra` is merged in at the top level, next to `candidates`; a key of the same name in it would
// replace the one built here.
json gemini_chunk(json parts, json extra = json::object()) {
  json chunk = {{"candidates", json::array({{{"content", {{"parts", std::move(parts)}}}}})}};
  chunk.update(extra);
  return chunk;
}

TEST(GeminiAgentStreamTest, MergesPlainTextAndNamesCallsWithoutIds) {
  AgentStreamState state(AgentProvider::gemini);
  const auto deltas =
      apply(state, {json_event(gemini_chunk(json::array({{{"text", "ab"}}}),
                                            {{"modelVersion", "gemini-3.8-flash"}})),
                    json_event(gemini_chunk(json::array({{{"text", "cd"}}}))),
                    json_event(gemini_chunk(json::array(
                        {{{"thought", true}, {"text", "thinking"}},
                         {{"functionCall", {{"name", "cut"}, {"args", {{"a", 1}}}}}},
                         {{"functionCall", {{"id", "g1"}, {"name", "look"}, {"args", 5}}}}}))),
                    json_event({{"candidates", json::array({{{"finishReason", "STOP"}}})},
                                {"usageMetadata",
                                 {{"promptTokenCount", 9},
                                  {"candidatesTokenCount", 120},
                                  {"thoughtsTokenCount", 30}}}})});
  // The part marked `thought` has text too, but it is not passed on as a delta and is not part of
  // the reply's text.
  EXPECT_EQ(deltas, (std::vector<std::string>{"ab", "cd"}));
  const auto reply = agent_turn_outcome(std::move(state));
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->text, "abcd");
  EXPECT_EQ(reply->model, "gemini-3.8-flash");
  // Thinking tokens count as output: 120 + 30 = 150.
  EXPECT_EQ(reply->output_tokens, 150u);
  EXPECT_EQ(reply->input_tokens, 9u);
  EXPECT_EQ(reply->stop_reason, "STOP");
  ASSERT_EQ(reply->tool_calls.size(), 2u);
  // The call came without an id, so one is made up. Its 2 matches the call's place in `raw` after
  // merging: text 0, thought 1, this call 2.
  EXPECT_EQ(reply->tool_calls[0].id, "zv-2");
  EXPECT_EQ(reply->tool_calls[0].args, json({{"a", 1}}));
  EXPECT_EQ(reply->tool_calls[1].id, "g1");
  // Arguments that are not an object (here 5) become an empty object, with no `__invalid_json`
  // entry as in the other two formats.
  EXPECT_EQ(reply->tool_calls[1].args, json::object());
  EXPECT_EQ(reply->raw[0], json({{"text", "abcd"}}));
  EXPECT_EQ(reply->raw[1], json({{"thought", true}, {"text", "thinking"}}));
  // Five parts arrived, but "ab" and "cd" became one. The thought part has text as well and is
  // still kept apart from them.
  EXPECT_EQ(reply->raw.size(), 4u);
}

TEST(GeminiAgentStreamTest, FinishReasons) {
  {
    AgentStreamState state(AgentProvider::gemini);
    // A finish reason without any content is enough to end the turn, and this one also marks the
    // reply as cut by the limit.
    apply(state, {json_event({{"candidates", json::array({{{"finishReason", "MAX_TOKENS"}}})}})});
    EXPECT_TRUE(agent_turn_outcome(std::move(state))->truncated);
  }
  {
    AgentStreamState state(AgentProvider::gemini);
    apply(state, {json_event({{"candidates", json::array({{{"finishReason", "SAFETY"}}})}})});
    EXPECT_EQ(agent_turn_outcome(std::move(state)).error().type, Type::refused);
  }
  {
    AgentStreamState state(AgentProvider::gemini);
    // A blocked prompt brings neither candidates nor a finish reason, yet it has to be reported as
    // refused and not as a cut stream.
    apply(state, {json_event({{"promptFeedback", {{"blockReason", "OTHER"}}}})});
    EXPECT_EQ(agent_turn_outcome(std::move(state)).error().type, Type::refused);
  }
  {
    AgentStreamState state(AgentProvider::gemini);
    // This format has no separate end event; a missing `finishReason` is what shows that the
    // stream broke off.
    apply(state, {json_event(gemini_chunk(json::array({{{"text", "hi"}}})))});
    EXPECT_EQ(agent_turn_outcome(std::move(state)).error().type, Type::stream_cut);
  }
}

TEST(AgentErrorCodeTest, ClassifiesByContainedPiece) {
  // Case is ignored ("Overloaded_Error") and other text may surround the piece
  // ("x_invalid_request_error", "low_credit_here"). A code that matches nothing, the empty one
  // included, falls back to 500.
  const struct {
    const char* code;
    aicore::AiErrorKind kind;
  } cases[] = {
      {"Overloaded_Error", aicore::AiErrorKind::provider_error(529)},
      {"server_error", aicore::AiErrorKind::provider_error(529)},
      {"api_error", aicore::AiErrorKind::provider_error(529)},
      {"insufficient_quota", aicore::AiErrorKind::of(Type::out_of_credit)},
      {"billing_hard_limit", aicore::AiErrorKind::of(Type::out_of_credit)},
      {"low_credit_here", aicore::AiErrorKind::of(Type::out_of_credit)},
      {"rate_limit_error", aicore::AiErrorKind::of(Type::rate_limited)},
      {"authentication_error", aicore::AiErrorKind::of(Type::unauthorized)},
      {"invalid_api_key", aicore::AiErrorKind::of(Type::unauthorized)},
      {"x_invalid_request_error", aicore::AiErrorKind::of(Type::bad_request)},
      {"permission_error", aicore::AiErrorKind::provider_error(500)},
      {"not_found_error", aicore::AiErrorKind::provider_error(500)},
      {"", aicore::AiErrorKind::provider_error(500)},
  };
  for (const auto& item : cases) {
    EXPECT_EQ(classify_agent_provider_error_code(item.code), item.kind) << item.code;
  }
}

TEST(AgentReplyJsonTest, WritesEveryKeyInOrder) {
  AgentReply reply;
  reply.text = "t";
  // The keys are given as b, a but written as a, b, because an `nlohmann::json` object sorts its
  // keys. The reply's own members keep their fixed order.
  reply.tool_calls.push_back({"id", "name", json({{"b", 1}, {"a", 2}})});
  reply.provider = "gemini";
  reply.model = "m";
  reply.output_tokens = 3;
  // Comparing the dumped string pins the order of the members, which comparing JSON values would
  // not. Values that were not set still appear: null for the stop reason and input tokens, an
  // empty array for `raw`.
  EXPECT_EQ(core::record::write(reply).dump(),
            R"({"text":"t","toolCalls":[{"id":"id","name":"name","args":{"a":2,"b":1}}],)"
            R"("raw":[],"provider":"gemini","model":"m","stopReason":null,"truncated":false,)"
            R"("inputTokens":null,"outputTokens":3})");
}

}  // namespace
}  // namespace zorvik::ai
