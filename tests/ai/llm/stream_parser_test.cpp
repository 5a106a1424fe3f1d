// The stream parser on decoded events: what each provider's dialect does to the growing answer
// and how the answer ends.
#include "ai/llm/stream_call.hpp"

#include "ai/llm/llm_test_inputs.hpp"

#include <gtest/gtest.h>

namespace zorvik::ai {
namespace {

using nlohmann::json;
using testing::json_event;
using testing::named_json_event;
using Type = aicore::AiErrorKind::Type;

struct Run {
  aicore::AiKindResult<LlmResult> outcome;
  std::vector<std::string> deltas;
};

// Applies the events in order and finishes the answer.
Run run(StreamFormat format, const std::vector<SseEvent>& events) {
  StreamState state = stream_state_new(format, "label");
  std::vector<std::string> deltas;
  for (const auto& event : events) {
    EXPECT_TRUE(apply_stream_event(state, event,
                                   [&](std::string_view text) { deltas.emplace_back(text); }));
  }
  return Run{finish_stream_result(std::move(state)), std::move(deltas)};
}

SseEvent anthropic_text(std::string text) {
  return named_json_event("content_block_delta",
                          json{{"type", "content_block_delta"},
                               {"index", 0},
                               {"delta", json{{"type", "text_delta"}, {"text", std::move(text)}}}});
}
SseEvent anthropic_stop_reason(std::string reason) {
  return named_json_event("message_delta", json{{"type", "message_delta"},
                                                {"delta", json{{"stop_reason", std::move(reason)}}},
                                                {"usage", json{{"output_tokens", 7}}}});
}
const SseEvent kMessageStopEvent = named_json_event("message_stop", json{{"type", "message_stop"}});

TEST(AnthropicStream, JoinsTextDeltasUntilMessageStop) {
  const auto done = run(
      StreamFormat::anthropic,
      {named_json_event(
           "message_start",
           json{{"type", "message_start"},
                {"message", json{{"model", "claude-x"}, {"usage", json{{"input_tokens", 4}}}}}}),
       anthropic_text("สวัส"), SseEvent{std::nullopt, "  [DONE] "}, SseEvent{std::nullopt, ""},
       SseEvent{std::nullopt, "not json"}, anthropic_text(""), anthropic_text("ดี"),
       anthropic_stop_reason("end_turn"), kMessageStopEvent});
  ASSERT_TRUE(done.outcome);
  EXPECT_EQ(*done.outcome, (LlmResult{.text = "สวัสดี",
                                      .provider = "label",
                                      .model = "claude-x",
                                      .input_tokens = 4,
                                      .output_tokens = 7,
                                      .stop_reason = "end_turn"}));
  EXPECT_EQ(done.deltas, (std::vector<std::string>{"สวัส", "ดี"}));

  const auto cut =
      run(StreamFormat::anthropic, {anthropic_text("a"), anthropic_stop_reason("end_turn")});
  EXPECT_EQ(cut.outcome.error().type, Type::stream_cut);
  EXPECT_EQ(cut.deltas, std::vector<std::string>{"a"});
}

TEST(AnthropicStream, StopReasonsAndErrorEvents) {
  const auto truncated =
      run(StreamFormat::anthropic,
          {anthropic_text("part"), anthropic_stop_reason("max_tokens"), kMessageStopEvent});
  ASSERT_TRUE(truncated.outcome);
  EXPECT_TRUE(truncated.outcome->truncated);
  EXPECT_EQ(truncated.outcome->text, "part");

  const auto refusal =
      run(StreamFormat::anthropic,
          {anthropic_text("x"), anthropic_stop_reason("refusal"), kMessageStopEvent});
  EXPECT_EQ(refusal.outcome.error().type, Type::refused);

  const auto overloaded =
      run(StreamFormat::anthropic,
          {named_json_event("error",
                            json{{"type", "error"}, {"error", json{{"type", "Overloaded_Error"}}}}),
           kMessageStopEvent});
  EXPECT_EQ(overloaded.outcome.error(), aicore::AiErrorKind::provider_error(529));
  const auto untyped = run(StreamFormat::anthropic,
                           {named_json_event("error", json{{"type", "error"}}), kMessageStopEvent});
  EXPECT_EQ(untyped.outcome.error(), aicore::AiErrorKind::provider_error(500));
}

TEST(OpenAiStream, DeltasRefusalsErrorsAndTheCompletedResponse) {
  const auto completed_event = [](json response) {
    return named_json_event("response.completed",
                            json{{"type", "response.completed"}, {"response", response}});
  };
  const json response{
      {"status", "completed"},
      {"model", "gpt-5.2-2026"},
      {"output",
       json::array(
           {json{{"type", "message"},
                 {"content", json::array({json{{"type", "output_text"}, {"text", "สวัสดี"}}})}}})},
      {"usage", json{{"input_tokens", 3}, {"output_tokens", 2}}}};
  const auto done =
      run(StreamFormat::openai_responses,
          {json_event(json{{"type", "response.created"}, {"response", json{{"model", "gpt-5.2"}}}}),
           json_event(json{{"type", "response.output_text.delta"}, {"delta", "สวัส"}}),
           json_event(json{{"type", "response.output_text.delta"}, {"delta", "ดี"}}),
           completed_event(response)});
  ASSERT_TRUE(done.outcome);
  EXPECT_EQ(*done.outcome, (LlmResult{.text = "สวัสดี",
                                      .provider = "label",
                                      .model = "gpt-5.2-2026",
                                      .input_tokens = 3,
                                      .output_tokens = 2,
                                      .stop_reason = "completed"}));
  EXPECT_EQ(done.deltas, (std::vector<std::string>{"สวัส", "ดี"}));

  const json empty_response{{"status", "completed"}, {"output", json::array()}};
  const auto refused = run(StreamFormat::openai_responses,
                           {json_event(json{{"type", "response.refusal.delta"}, {"delta", "no"}}),
                            completed_event(empty_response)});
  EXPECT_EQ(refused.outcome.error().type, Type::refused);
  const auto answered =
      run(StreamFormat::openai_responses,
          {json_event(json{{"type", "response.output_text.delta"}, {"delta", "yes"}}),
           json_event(json{{"type", "response.refusal.done"}}), completed_event(empty_response)});
  ASSERT_TRUE(answered.outcome);
  EXPECT_EQ(answered.outcome->text, "yes");

  const struct {
    json data;
    aicore::AiErrorKind kind;
  } errors[] = {
      {json{{"type", "error"}, {"code", "rate_limit_exceeded"}},
       aicore::AiErrorKind::of(Type::rate_limited)},
      {json{{"type", "error"}, {"error", json{{"code", "insufficient_quota"}}}},
       aicore::AiErrorKind::of(Type::out_of_credit)},
      {json{{"type", "error"}, {"message", "boom"}}, aicore::AiErrorKind::provider_error(529)},
      {json{{"type", "response.failed"},
            {"response", json{{"error", json{{"code", "invalid_prompt"}}}}}},
       aicore::AiErrorKind::provider_error(500)},
  };
  for (const auto& e : errors) {
    const auto failed =
        run(StreamFormat::openai_responses, {json_event(e.data), completed_event(response)});
    EXPECT_EQ(failed.outcome.error(), e.kind) << e.data.dump();
  }
  const auto cut = run(StreamFormat::openai_responses,
                       {json_event(json{{"type", "response.output_text.delta"}, {"delta", "x"}})});
  EXPECT_EQ(cut.outcome.error().type, Type::stream_cut);
}

SseEvent gemini_event(json parts, std::string finish = "") {
  json candidate{{"content", json{{"parts", std::move(parts)}}}};
  if (!finish.empty()) {
    candidate["finishReason"] = finish;
  }
  return json_event(
      json{{"candidates", json::array({candidate})},
           {"modelVersion", "gemini-3.8-flash-001"},
           {"usageMetadata", json{{"promptTokenCount", 8}, {"candidatesTokenCount", 5}}}});
}

TEST(GeminiStream, PartsFinishReasonsAndBlocks) {
  const auto done = run(
      StreamFormat::gemini,
      {gemini_event(json::array({json{{"text", "คิด"}, {"thought", true}}, json{{"text", "ตอบ"}}})),
       gemini_event(json::array({json{{"text", "ต่อ"}}}), "STOP")});
  ASSERT_TRUE(done.outcome);
  EXPECT_EQ(*done.outcome, (LlmResult{.text = "ตอบต่อ",
                                      .provider = "label",
                                      .model = "gemini-3.8-flash-001",
                                      .input_tokens = 8,
                                      .output_tokens = 5,
                                      .stop_reason = "STOP"}));

  const auto safety_only = run(StreamFormat::gemini, {gemini_event(json::array(), "SAFETY")});
  EXPECT_EQ(safety_only.outcome.error().type, Type::refused);
  const auto safety_after_text = run(
      StreamFormat::gemini,
      {gemini_event(json::array({json{{"text", "บาง"}}})), gemini_event(json::array(), "SAFETY")});
  ASSERT_TRUE(safety_after_text.outcome);
  EXPECT_EQ(safety_after_text.outcome->stop_reason, "SAFETY");
  EXPECT_EQ(safety_after_text.outcome->text, "บาง");

  const auto blocked = run(StreamFormat::gemini,
                           {json_event(json{{"promptFeedback", json{{"blockReason", "OTHER"}}}})});
  EXPECT_EQ(blocked.outcome.error().type, Type::refused);
  const auto max_tokens =
      run(StreamFormat::gemini, {gemini_event(json::array({json{{"text", "ครึ่ง"}}}), "MAX_TOKENS")});
  ASSERT_TRUE(max_tokens.outcome);
  EXPECT_TRUE(max_tokens.outcome->truncated);
  const auto cut = run(StreamFormat::gemini, {gemini_event(json::array({json{{"text", "x"}}}))});
  EXPECT_EQ(cut.outcome.error().type, Type::stream_cut);
}

TEST(StreamParser, RelayUsageEventsReplaceBothCounters) {
  StreamState state = stream_state_new(StreamFormat::anthropic, "rorov");
  ASSERT_TRUE(apply_stream_event(
      state, named_json_event("rorov.usage", json{{"chargedMc", 120}, {"budgetLeftMc", 880}}),
      nullptr));
  ASSERT_TRUE(apply_stream_event(state, named_json_event("rorov.usage", json{{"chargedMc", 150}}),
                                 nullptr));
  EXPECT_EQ(state.charged_mc, 150u);
  EXPECT_EQ(state.budget_left_mc, std::nullopt);
}

TEST(StreamParser, AnAnswerPastItsCapFailsWithDecode) {
  StreamState state = stream_state_new(StreamFormat::anthropic, "label");
  state.max_answer_bytes = 8;
  ASSERT_TRUE(apply_stream_event(state, anthropic_text("12345678"), nullptr));
  const auto over = apply_stream_event(state, anthropic_text("9"), nullptr);
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().type, Type::decode);
}

TEST(StreamErrorCodes, FirstPieceFoundDecides) {
  const struct {
    const char* code;
    aicore::AiErrorKind kind;
  } cases[] = {
      {"OVERLOADED_error", aicore::AiErrorKind::provider_error(529)},
      {"server_error", aicore::AiErrorKind::provider_error(529)},
      {"api_error", aicore::AiErrorKind::provider_error(529)},
      {"billing_hard_limit", aicore::AiErrorKind::of(Type::out_of_credit)},
      {"low_credit", aicore::AiErrorKind::of(Type::out_of_credit)},
      {"rate_limit_error", aicore::AiErrorKind::of(Type::rate_limited)},
      {"authentication_error", aicore::AiErrorKind::of(Type::unauthorized)},
      {"invalid_api_key", aicore::AiErrorKind::of(Type::unauthorized)},
      {"permission_error", aicore::AiErrorKind::of(Type::forbidden)},
      {"model_not_found", aicore::AiErrorKind::of(Type::not_found)},
      {"x_invalid_request_y", aicore::AiErrorKind::of(Type::bad_request)},
      {"request_too_large", aicore::AiErrorKind::of(Type::bad_request)},
      {"", aicore::AiErrorKind::provider_error(500)},
      {"something_else", aicore::AiErrorKind::provider_error(500)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_llm_stream_error_code(c.code), c.kind) << c.code;
  }
}

}  // namespace
}  // namespace zorvik::ai
