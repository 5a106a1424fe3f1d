#include "ai/llm/llm_request.hpp"

#include <gtest/gtest.h>

namespace zorvik::ai {
namespace {

using nlohmann::json;

LlmRequest with_messages(std::vector<LlmMessage> messages) {
  LlmRequest request;
  request.messages = std::move(messages);
  return request;
}

std::string invalid_text(const LlmRequest& request) {
  const auto kind = validate_llm_request(request);
  if (!kind) {
    return "passes";
  }
  EXPECT_EQ(kind->type, aicore::AiErrorKind::Type::invalid_request);
  return kind->text;
}

TEST(LlmRequestValidation, RulesApplyInOrder) {
  const LlmMessage user{ChatRole::user, "สวัสดี"};
  const LlmMessage assistant{ChatRole::assistant, "ครับ"};

  EXPECT_EQ(invalid_text(with_messages({})), "คำขอไม่มีข้อความ");
  EXPECT_EQ(invalid_text(with_messages(std::vector<LlmMessage>(200, user))), "passes");
  // The count comes before the first message's role.
  auto too_many = std::vector<LlmMessage>(201, user);
  too_many.front() = assistant;
  EXPECT_EQ(invalid_text(with_messages(too_many)), "คำขอมีข้อความมากเกินไป");
  // The role comes before the contents.
  EXPECT_EQ(invalid_text(with_messages({{ChatRole::assistant, " "}})), "ข้อความแรกต้องมาจากผู้ใช้");
  EXPECT_EQ(invalid_text(with_messages({user, {ChatRole::assistant, " \n\t\n "}})),
            "มีข้อความว่างในคำขอ");

  // Contents of 1,999,990 bytes and a system text of 10 pass; one more byte fails.
  auto big = with_messages({{ChatRole::user, std::string(1'999'989, 'a') + "x"}});
  big.system = std::string(10, 's');
  EXPECT_EQ(invalid_text(big), "passes");
  big.messages.front().content += "y";
  EXPECT_EQ(invalid_text(big), "เนื้อหายาวเกินกว่าที่ส่งได้ในครั้งเดียว");
  // Thai counts three bytes a character.
  auto thai = with_messages({{ChatRole::user, ""}});
  for (int i = 0; i < 666'667; ++i) {
    thai.messages.front().content += "ก";
  }
  EXPECT_EQ(invalid_text(thai), "เนื้อหายาวเกินกว่าที่ส่งได้ในครั้งเดียว");
}

TEST(LlmRequestDecoding, ReadsObjectsAndArraysAndNamesTheFirstFault) {
  const auto decoded = decode_llm_request(json::parse(R"({
    "system": "sys", "messages": [{"role": "user", "content": "hi", "extra": 1}, ["assistant", "yo"]],
    "maxTokens": 500, "json": true, "model": null, "role": "reason", "effort": "high",
    "cache": true, "maxMc": 1200, "images": ["/p/a.png"], "unknown": {}})"));
  ASSERT_TRUE(decoded) << decoded.error();
  EXPECT_EQ(decoded->system, "sys");
  ASSERT_EQ(decoded->messages.size(), 2u);
  EXPECT_EQ(decoded->messages[1].role, ChatRole::assistant);
  EXPECT_EQ(decoded->messages[1].content, "yo");
  EXPECT_EQ(decoded->max_tokens, 500u);
  EXPECT_TRUE(decoded->json);
  EXPECT_EQ(decoded->model, std::nullopt);
  EXPECT_EQ(decoded->role, AiRole::reason);
  EXPECT_EQ(decoded->cache, true);
  EXPECT_EQ(decoded->max_mc, 1200u);
  EXPECT_EQ(decoded->images, std::vector<std::string>{"/p/a.png"});

  const auto array_form = decode_llm_request(json::parse(R"([null, [["user", "x"]], 7])"));
  ASSERT_TRUE(array_form) << array_form.error();
  EXPECT_EQ(array_form->max_tokens, 7u);
  EXPECT_FALSE(array_form->json);

  const struct {
    const char* request;
    const char* failure;
  } bad[] = {
      {R"({})", "missing field `messages`"},
      {R"({"messages": [{"role": "system", "content": "x"}]})",
       "messages[0].role: unknown variant `system`, expected one of `user`, `assistant`"},
      {R"({"messages": [{"role": "user"}]})", "messages[0]: missing field `content`"},
      {R"({"messages": [], "role": "Main"})",
       "role: unknown variant `Main`, expected one of `main`, `fast`, `reason`, `animation`"},
      {R"({"messages": [], "maxTokens": -1})",
       "maxTokens: invalid value: integer `-1`, expected u32"},
      {R"({"messages": [], "json": null})", "json: invalid type: null, expected a boolean"},
      {R"({"messages": [], "images": ["a", 3]})",
       "images[1]: invalid type: integer `3`, expected a string"},
      // A picture's path is cut at a NUL by the system calls, so it may not hold one; the array
      // form is read by the same reader.
      {R"({"messages": [], "images": ["/p/a.png\u0000.txt"]})",
       "images[0]: the text holds a NUL character (U+0000)"},
      {R"([null, [], null, false, null, null, null, null, null, ["a\u0000"]])",
       "images[0]: the text holds a NUL character (U+0000)"},
      {R"("text")", "invalid type: string \"text\", expected struct LlmRequest"},
  };
  for (const auto& c : bad) {
    const auto result = decode_llm_request(json::parse(c.request));
    ASSERT_FALSE(result) << c.request;
    EXPECT_EQ(result.error(), c.failure);
  }
  EXPECT_EQ(*ai_role_from_json(json()), std::nullopt);
}

TEST(LlmResultJson, WritesAllNineKeysInOrderWithNulls) {
  LlmResult result{.text = "ตอบ", .provider = "gemini", .model = "", .truncated = true};
  EXPECT_EQ(core::record::write(result).dump(),
            R"({"text":"ตอบ","provider":"gemini","model":"","inputTokens":null,)"
            R"("outputTokens":null,"stopReason":null,"truncated":true,"chargedMc":null,)"
            R"("budgetLeftMc":null})");
  result.input_tokens = 3;
  result.output_tokens = 4;
  result.stop_reason = "STOP";
  EXPECT_EQ(core::record::write(result)["stopReason"], "STOP");
  EXPECT_EQ(core::record::write(result)["outputTokens"], 4);
}

aicore::AiConfig config_in(aicore::AiMode mode,
                           aicore::KeyProvider brain = aicore::KeyProvider::anthropic) {
  aicore::AiConfig config;
  config.mode = mode;
  config.brain = brain;
  return config;
}

TEST(CallPreparation, ModelChoiceFollowsTheModeAndRole) {
  LlmRequest request = with_messages({{ChatRole::user, "x"}});
  request.model = "  gpt-6-luna\t";
  EXPECT_EQ(choose_call_model(config_in(aicore::AiMode::rorov), request), "gpt-6-luna");
  request.model = "gpt-6-sol";
  request.role = AiRole::reason;
  EXPECT_EQ(choose_call_model(config_in(aicore::AiMode::rorov), request),
            default_model(aicore::AiSource::rorov, AiRole::reason));
  // Outside the relay the request's model is ignored.
  request.model = "gpt-6-luna";
  request.role.reset();
  auto custom = config_in(aicore::AiMode::custom, aicore::KeyProvider::openai);
  EXPECT_EQ(choose_call_model(custom, request),
            default_model(aicore::AiSource::openai, AiRole::main));
  custom.role_models["openai"].main = "gpt-5.2";
  EXPECT_EQ(choose_call_model(custom, request), "gpt-5.2");
}

TEST(CallPreparation, RoleDefaultsForReasonAndAnimation) {
  const auto prepared = [](aicore::AiMode mode, std::optional<AiRole> role,
                           std::optional<std::string> effort,
                           std::optional<std::uint32_t> max_tokens) {
    LlmRequest request = with_messages({{ChatRole::user, "x"}});
    request.role = role;
    request.effort = std::move(effort);
    request.max_tokens = max_tokens;
    apply_role_defaults(config_in(mode), request);
    return std::pair(request.effort, request.max_tokens);
  };
  using Outcome = std::pair<std::optional<std::string>, std::optional<std::uint32_t>>;
  EXPECT_EQ(prepared(aicore::AiMode::custom, AiRole::reason, "low", 500), Outcome("low", 32000));
  EXPECT_EQ(prepared(aicore::AiMode::rorov, AiRole::reason, std::nullopt, std::nullopt),
            Outcome("high", std::nullopt));
  EXPECT_EQ(prepared(aicore::AiMode::custom, AiRole::animation, "  ", std::nullopt),
            Outcome("medium", 32000));
  EXPECT_EQ(prepared(aicore::AiMode::custom, AiRole::fast, std::nullopt, 100),
            Outcome(std::nullopt, 100));
  EXPECT_EQ(prepared(aicore::AiMode::custom, std::nullopt, std::nullopt, 100),
            Outcome(std::nullopt, 100));

  auto saved = config_in(aicore::AiMode::custom);
  saved.role_models["anthropic"].effort = aicore::ReasonEffort::xhigh;
  LlmRequest request = with_messages({{ChatRole::user, "x"}});
  request.role = AiRole::reason;
  apply_role_defaults(saved, request);
  EXPECT_EQ(request.effort, "xhigh");
}

TEST(CallPreparation, NoPicturesReadsNothing) {
  LlmRequest request = with_messages({{ChatRole::user, "x"}});
  // Without pictures the projects root is never looked up, so no data folder is needed.
  EXPECT_TRUE(attach_request_images(request));
  EXPECT_TRUE(request.loaded_images.empty());
}

TEST(SystemPrompt, JsonHintJoinsOrStandsAlone) {
  LlmRequest request;
  EXPECT_EQ(system_prompt_with_json_hint(request), std::nullopt);
  request.json = true;
  EXPECT_EQ(system_prompt_with_json_hint(request), std::string(kJsonInstruction));
  request.system = " \n";
  EXPECT_EQ(system_prompt_with_json_hint(request), std::string(kJsonInstruction));
  request.system = "เป็นผู้ช่วย";
  EXPECT_EQ(system_prompt_with_json_hint(request), "เป็นผู้ช่วย\n\n" + std::string(kJsonInstruction));
  request.json = false;
  EXPECT_EQ(system_prompt_with_json_hint(request), "เป็นผู้ช่วย");
}

}  // namespace
}  // namespace zorvik::ai
