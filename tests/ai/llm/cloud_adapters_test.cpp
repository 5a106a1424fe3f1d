// The three cloud adapters' requests and reply readers, without the network: what each builds
// for a request and what it reads from a whole reply.
#include "ai/llm/anthropic_provider.hpp"
#include "ai/llm/gemini_provider.hpp"
#include "ai/llm/llm_test_inputs.hpp"
#include "ai/llm/openai_provider.hpp"

#include <gtest/gtest.h>

namespace zorvik::ai {
namespace {

using nlohmann::json;
using testing::one_message;
using Type = aicore::AiErrorKind::Type;

// Leaves out the time limit, so requests get the default one, which the Anthropic request test
// pins at 600 seconds.
CloudCredentials credentials(std::string model) {
  return CloudCredentials{"k-1", std::move(model)};
}

// The header lists are compared in order, so the tests also fix the position of each header.
core::http::Headers headers_of(const aicore::ProviderRequest& request) {
  return request.headers;
}

// The limit is held between 1 and 32000, and an unset one becomes 16000. Zero is a set value, so
// it becomes 1 and not the default.
TEST(CloudAdapters, OutputLimitIsClampedForEveryProvider) {
  const struct {
    std::optional<std::uint32_t> asked;
    std::uint32_t sent;
  } cases[] = {{std::nullopt, 16000}, {0, 1}, {32000, 32000}, {32001, 32000}, {500, 500}};
  for (const auto& c : cases) {
    auto request = one_message();
    request.max_tokens = c.asked;
    // Each provider has its own field for the same number. The Gemini builder can refuse a
    // request, so its result has to be unwrapped before the body is read.
    EXPECT_EQ((*build_anthropic_request(credentials("m"), request).body)["max_tokens"], c.sent);
    EXPECT_EQ((*build_openai_request(credentials("m"), request).body)["max_output_tokens"], c.sent);
    EXPECT_EQ((*build_gemini_request(credentials("m"), request)
                    ->body)["generationConfig"]["maxOutputTokens"],
              c.sent);
  }
}

// Images go into the first user message, ahead of its text, and not into the latest one. Only a
// message with images becomes a list of blocks; the others stay plain strings.
TEST(AnthropicAdapter, BuildsTheMessagesRequest) {
  auto request = one_message("ดูรูปนี้");
  request.messages.push_back({ChatRole::assistant, "ได้ครับ"});
  request.messages.push_back({ChatRole::user, "ต่อ"});
  // The data is already base64 and is passed through as it is. The file path at the front is for
  // the app alone and does not appear in the body.
  request.loaded_images = {{"/a.png", "image/png", "UE5H"}, {"/b.jpg", "image/jpeg", "/9j/"}};
  request.system = "sys";
  // This provider's body has no JSON switch here; the wish is added to the system text after a
  // blank line.
  request.json = true;
  const auto built = build_anthropic_request(credentials("claude-haiku-3"), request);
  EXPECT_EQ(built.method, core::http::Method::post);
  EXPECT_EQ(built.url, "https://api.anthropic.com/v1/messages");
  EXPECT_EQ(built.timeout, std::chrono::seconds(600));
  EXPECT_EQ(headers_of(built), (core::http::Headers{{"content-type", "application/json"},
                                                    {"x-api-key", "k-1"},
                                                    {"anthropic-version", "2023-06-01"}}));
  // The whole body is compared, so an unexpected member fails the test too. For this model that
  // means no output_config and no fallbacks.
  EXPECT_EQ(*built.body, json::parse(R"({
    "model": "claude-haiku-3", "max_tokens": 16000,
    "system": "sys\n\nRespond with a single valid JSON object only, with no prose before or after it.",
    "messages": [
      {"role": "user", "content": [
        {"type": "image", "source": {"type": "base64", "media_type": "image/png", "data": "UE5H"}},
        {"type": "image", "source": {"type": "base64", "media_type": "image/jpeg", "data": "/9j/"}},
        {"type": "text", "text": "ดูรูปนี้"}]},
      {"role": "assistant", "content": "ได้ครับ"},
      {"role": "user", "content": "ต่อ"}]})"));

  // The stream request is the same request with "stream" set and an accept header added at the
  // end.
  const auto streamed =
      AnthropicProvider(credentials("claude-haiku-3")).build_stream_request(request);
  ASSERT_TRUE(streamed);
  EXPECT_EQ((*streamed->body)["stream"], true);
  EXPECT_EQ(streamed->headers.back(), (core::http::Header{"accept", "text/event-stream"}));
}

TEST(AnthropicAdapter, EffortAndFallbackFollowTheModelTables) {
  // Returns the body by value because the request it comes from is a temporary that ends with the
  // statement.
  const auto body_for = [](std::string model, std::optional<std::string> effort) {
    auto request = one_message();
    request.effort = std::move(effort);
    return *build_anthropic_request(credentials(std::move(model)), request).body;
  };
  // The rows show the order of decisions. Blanks are trimmed, an unknown effort such as "High"
  // (case counts) or a missing one becomes "medium", and "xhigh" drops to "high" where the model
  // stops there. A dated sonnet name still matches its family, and a model without effort support
  // gets no setting at all.
  const struct {
    const char* model;
    std::optional<std::string> effort;
    json output_config;  // null: none sent
  } cases[] = {
      {"claude-opus-4-6", "xhigh", json{{"effort", "high"}}},
      {"claude-opus-4-7", "xhigh", json{{"effort", "xhigh"}}},
      {"claude-opus-4-6", std::nullopt, json{{"effort", "medium"}}},
      {"claude-sonnet-4-6-20260101", " low ", json{{"effort", "low"}}},
      {"claude-opus-4-7", "High", json{{"effort", "medium"}}},
      {"claude-haiku-4-5", "high", nullptr},
  };
  for (const auto& c : cases) {
    const auto body = body_for(c.model, c.effort);
    // A missing member is read as null, so the row that expects nothing can use the same
    // comparison.
    EXPECT_EQ(body.contains("output_config") ? body["output_config"] : json(), c.output_config)
        << c.model;
    EXPECT_FALSE(body.contains("fallbacks")) << c.model;
  }

  auto request = one_message();
  // The fallback takes two parts, the body member and the beta header, and this model must get
  // both.
  const auto fallback = build_anthropic_request(credentials("claude-opus-5"), request);
  EXPECT_EQ((*fallback.body)["fallbacks"], "default");
  EXPECT_EQ((*fallback.body)["output_config"], (json{{"effort", "medium"}}));
  EXPECT_EQ(fallback.headers.back(),
            (core::http::Header{"anthropic-beta", "server-side-fallback-2026-07-01"}));
  // The tables match differently: effort accepts a dated name, while the fallback needs the exact
  // one.
  const auto dated = build_anthropic_request(credentials("claude-opus-5-20260301"), request);
  EXPECT_TRUE(dated.body->contains("output_config"));
  EXPECT_FALSE(dated.body->contains("fallbacks"));
  // Three is the basic header set, so the beta header is absent along with the body member.
  EXPECT_EQ(dated.headers.size(), 3u);
}

TEST(AnthropicAdapter, ReadsWholeReplies) {
  // The second argument is the model to report when the reply does not name one.
  const auto parse = [](std::string_view body) {
    return parse_anthropic_response(body, "adapter-model");
  };
  // Only text blocks that have text are joined, giving "ab" + "cd". The tool block, the bare
  // number and the text block without text are skipped, not treated as a broken reply.
  const auto reply = parse(R"({"model": "claude-x", "stop_reason": "end_turn",
      "content": [{"type": "text", "text": "ab"}, {"type": "tool_use", "id": "t"}, 7,
                  {"type": "text", "text": "cd"}, {"type": "text"}],
      "usage": {"input_tokens": 10, "output_tokens": 2}})");
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (LlmResult{.text = "abcd",
                               .provider = "anthropic",
                               .model = "claude-x",
                               .input_tokens = 10,
                               .output_tokens = 2,
                               .stop_reason = "end_turn"}));

  // Running into the token limit is still a success: the partial text is kept and marked as
  // truncated. This reply names no model, so the adapter's is used.
  const auto cut =
      parse(R"({"stop_reason": "max_tokens", "content": [{"type":"text","text":"ค"}]})");
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->truncated);
  EXPECT_EQ(cut->text, "ค");
  EXPECT_EQ(cut->model, "adapter-model");

  // The stop reason decides before the text does, so a refusal stays an error even when words came
  // with it.
  EXPECT_EQ(
      parse(R"({"stop_reason": "refusal", "content": [{"type":"text","text":"no"}]})").error().type,
      Type::refused);
  // A finished reply without a content list cannot be read. The same goes for text that is not
  // JSON and for valid JSON that is not an object.
  EXPECT_EQ(parse(R"({"stop_reason": "end_turn"})").error().type, Type::decode);
  EXPECT_EQ(parse("<html>").error().type, Type::decode);
  EXPECT_EQ(parse("[]").error().type, Type::decode);
}

// Unlike the Anthropic body, this one has a JSON format switch as well as the written instruction.
// There is no system text here, so the instruction stands alone with no blank line before it.
TEST(OpenAiAdapter, BuildsTheResponsesRequest) {
  auto request = one_message("ภาพ");
  request.loaded_images = {{"/a.webp", "image/webp", "UklG"}};
  request.messages.push_back({ChatRole::assistant, "ok"});
  request.json = true;
  request.effort = "xhigh";
  const auto built = build_openai_request(credentials("gpt-5.2"), request);
  EXPECT_EQ(built.url, "https://api.openai.com/v1/responses");
  EXPECT_EQ(headers_of(built), (core::http::Headers{{"content-type", "application/json"},
                                                    {"authorization", "Bearer k-1"}}));
  // The image travels as a data URL at low detail ahead of the text, and "store" is sent as false
  // explicitly.
  EXPECT_EQ(*built.body, json::parse(R"({
    "model": "gpt-5.2", "max_output_tokens": 16000, "store": false,
    "instructions": "Respond with a single valid JSON object only, with no prose before or after it.",
    "text": {"format": {"type": "json_object"}},
    "reasoning": {"effort": "xhigh"},
    "input": [
      {"role": "user", "content": [
        {"type": "input_image", "image_url": "data:image/webp;base64,UklG", "detail": "low"},
        {"type": "input_text", "text": "ภาพ"}]},
      {"role": "assistant", "content": "ok"}]})"));

  // An unknown effort drops the whole reasoning member here, where the Anthropic builder would
  // send "medium".
  request.effort = "High";
  EXPECT_FALSE(build_openai_request(credentials("gpt-5.2"), request).body->contains("reasoning"));
  request.effort = "low";
  // The effort is valid this time, but the model is not one that takes it; o3-mini below gets the
  // same value through.
  EXPECT_FALSE(build_openai_request(credentials("gpt-4.1"), request).body->contains("reasoning"));
  EXPECT_EQ((*build_openai_request(credentials("o3-mini"), request).body)["reasoning"],
            (json{{"effort", "low"}}));
}

TEST(OpenAiAdapter, ReadsWholeResponses) {
  const auto parse = [](std::string_view body) { return parse_openai_response(body, "fallback"); };
  // The reasoning item holds an output_text part like the message does, so the reader has to check
  // the type of the outer item. Otherwise "hidden" would end up in the answer.
  const auto reply = parse(R"({"model": "gpt-5.2", "status": "completed",
      "output": [{"type": "reasoning", "content": [{"type": "output_text", "text": "hidden"}]},
                 {"type": "message", "content": [{"type": "output_text", "text": "สวัส"},
                                                 {"type": "output_text", "text": "ดี"}]}],
      "usage": {"input_tokens": 5, "output_tokens": 6}})");
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (LlmResult{.text = "สวัสดี",
                               .provider = "openai",
                               .model = "gpt-5.2",
                               .input_tokens = 5,
                               .output_tokens = 6,
                               .stop_reason = "completed"}));

  // An incomplete reply counts as truncated unless a different cause is given: no details or the
  // token limit mean cut short, a content filter does not. Without a reason, the status itself
  // becomes the stop reason.
  const struct {
    const char* incomplete;
    bool truncated;
    const char* stop_reason;
  } incomplete[] = {
      {R"(null)", true, "incomplete"},
      {R"({"reason": "max_output_tokens"})", true, "max_output_tokens"},
      {R"({"reason": "content_filter"})", false, "content_filter"},
  };
  for (const auto& c : incomplete) {
    // The details are spliced in as raw JSON, so one row can be null and the others objects.
    const auto cut =
        parse(std::string(R"({"status": "incomplete", "incomplete_details": )") + c.incomplete +
              R"(, "output": [{"type":"message","content":[{"type":"output_text","text":"t"}]}]})");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->truncated, c.truncated) << c.incomplete;
    EXPECT_EQ(cut->stop_reason, c.stop_reason);
    EXPECT_EQ(cut->model, "fallback");
  }

  // A refusal is an error only when it is all there is; in the next reply, text beside it wins and
  // the call succeeds.
  EXPECT_EQ(
      parse(
          R"({"output": [{"type": "message", "content": [{"type": "refusal", "refusal": "no"}]}]})")
          .error()
          .type,
      Type::refused);
  const auto both = parse(R"({"output": [{"type": "message", "content": [
      {"type": "refusal", "refusal": "no"}, {"type": "output_text", "text": "but"}]}]})");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->text, "but");
  // An empty output list is a readable reply, while a missing one is a decode error.
  EXPECT_TRUE(parse(R"({"output": []})"));
  EXPECT_EQ(parse(R"({"status": "completed"})").error().type, Type::decode);
}

// Gemini uses its own words for the same request: the assistant's role is "model", the system text
// is a list of parts, and "xhigh" is sent as "high".
TEST(GeminiAdapter, BuildsTheGenerateContentRequest) {
  auto request = one_message("รูป");
  request.loaded_images = {{"/a.png", "image/png", "UE5H"}};
  request.messages.push_back({ChatRole::assistant, "ok"});
  request.system = "sys";
  request.json = true;
  request.effort = "xhigh";
  // The model name goes into the URL and not into the body, which is why it is validated below.
  const auto built = build_gemini_request(credentials("gemini-3.8-flash"), request);
  ASSERT_TRUE(built);
  EXPECT_EQ(
      built->url,
      "https://generativelanguage.googleapis.com/v1beta/models/gemini-3.8-flash:generateContent");
  EXPECT_EQ(headers_of(*built),
            (core::http::Headers{{"content-type", "application/json"}, {"x-goog-api-key", "k-1"}}));
  EXPECT_EQ(*built->body, json::parse(R"({
    "contents": [
      {"role": "user", "parts": [{"inlineData": {"mimeType": "image/png", "data": "UE5H"}},
                                 {"text": "รูป"}]},
      {"role": "model", "parts": [{"text": "ok"}]}],
    "generationConfig": {"maxOutputTokens": 16000, "responseMimeType": "application/json",
                         "thinkingConfig": {"thinkingLevel": "high"}},
    "systemInstruction": {"parts": [{"text":
      "sys\n\nRespond with a single valid JSON object only, with no prose before or after it."}]}})"));

  const auto streamed = build_gemini_stream_request(credentials("gemini-3.8-flash"), request);
  ASSERT_TRUE(streamed);
  // Streaming is chosen by the URL's method and query, so the body stays without a "stream"
  // member.
  EXPECT_TRUE(streamed->url.ends_with(":streamGenerateContent?alt=sse"));
  // The key stays in its header for the stream too and is not moved into the query.
  EXPECT_EQ(streamed->headers.at(1), (core::http::Header{"x-goog-api-key", "k-1"}));
  EXPECT_EQ(streamed->headers.back(), (core::http::Header{"accept", "text/event-stream"}));
  EXPECT_FALSE(streamed->body->contains("stream"));

  // Two separate reasons leave out the thinking setting: a level whose case does not match, then a
  // model that does not take one.
  request.effort = "Low";
  EXPECT_FALSE(
      (*build_gemini_request(credentials("gemini-3.8-flash"), request)->body)["generationConfig"]
          .contains("thinkingConfig"));
  request.effort = "low";
  EXPECT_FALSE(
      (*build_gemini_request(credentials("gemini-2.5-pro"), request)->body)["generationConfig"]
          .contains("thinkingConfig"));

  // A space, a path step or letters outside ASCII would change or break the URL, so the builder
  // refuses them before there is a request. Dots, dashes and underscores within a name are fine.
  for (const char* name : {"gemini 3", "models/../x", "เจมินี"}) {
    const auto refused = build_gemini_request(credentials(name), request);
    ASSERT_FALSE(refused) << name;
    EXPECT_EQ(refused.error(), aicore::AiErrorKind::invalid_request("ชื่อโมเดลของ Gemini ไม่ถูกต้อง"));
  }
  EXPECT_TRUE(build_gemini_request(credentials("gemini-3.8-flash_lite.v2"), request));
}

TEST(GeminiAdapter, ReadsWholeReplies) {
  const auto parse = [](std::string_view body) { return parse_gemini_response(body, "fallback"); };
  // Parts marked as thoughts are left out of the text, while "thought": false counts as normal
  // text. Their tokens still count as output: 120 + 30 = 150.
  const auto reply = parse(R"({"modelVersion": "gemini-3.8-flash-001",
      "candidates": [{"content": {"parts": [{"text": "คิด", "thought": true}, {"text": "ตอบ"},
                                            {"text": "ด้วย", "thought": false}]},
                      "finishReason": "STOP"}],
      "usageMetadata": {"promptTokenCount": 9, "candidatesTokenCount": 120,
                        "thoughtsTokenCount": 30}})");
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, (LlmResult{.text = "ตอบด้วย",
                               .provider = "gemini",
                               .model = "gemini-3.8-flash-001",
                               .input_tokens = 9,
                               .output_tokens = 150,
                               .stop_reason = "STOP"}));

  const auto cut = parse(R"({"candidates": [{"content": {"parts": [{"text": "ครึ่ง"}]},
      "finishReason": "MAX_TOKENS"}], "usageMetadata": {"thoughtsTokenCount": 30}})");
  ASSERT_TRUE(cut);
  EXPECT_TRUE(cut->truncated);
  // With only the thought count present, the total is unknown, so nothing is reported rather than
  // a misleading 30.
  EXPECT_EQ(cut->output_tokens, std::nullopt);
  EXPECT_EQ(cut->model, "fallback");

  // A blocked prompt has no candidates, so the feedback must be looked at first or this would be
  // taken for a decode error.
  EXPECT_EQ(parse(R"({"promptFeedback": {"blockReason": "SAFETY"}})").error().type, Type::refused);
  // As with Anthropic, the finish reason outweighs any text that came along.
  EXPECT_EQ(parse(R"({"candidates": [{"content": {"parts": [{"text": "x"}]},
      "finishReason": "SAFETY"}]})")
                .error()
                .type,
            Type::refused);
  // An empty candidate list without a block reason is unreadable, unlike OpenAI's empty output
  // list.
  EXPECT_EQ(parse(R"({"candidates": []})").error().type, Type::decode);
}

// The status picks the general kind, and known phrases in the body can make it more precise. A 400
// that mentions the credit balance means out of credit, and one that rejects the key means
// unauthorized.
TEST(CloudAdapters, StatusesMapThroughTheProvidersRules) {
  const AnthropicProvider anthropic(credentials("m"));
  const GeminiProvider gemini(credentials("m"));
  // The status is kept inside these two kinds, so the message can show it. A 503 counts as the
  // provider's own trouble, an unlisted code such as 418 as a plain HTTP error.
  EXPECT_EQ(anthropic.status_error(503, ""), aicore::AiErrorKind::provider_error(503));
  EXPECT_EQ(anthropic.status_error(418, ""), aicore::AiErrorKind::http_error(418));
  EXPECT_EQ(anthropic.status_error(400, "Your credit balance is too low"),
            aicore::AiErrorKind::of(Type::out_of_credit));
  EXPECT_EQ(gemini.status_error(400, R"({"message":"API key not valid"})"),
            aicore::AiErrorKind::of(Type::unauthorized));
  // The body says nothing useful here, so the status alone has to be enough.
  EXPECT_EQ(gemini.status_error(429, "x"), aicore::AiErrorKind::of(Type::rate_limited));
}

}  // namespace
}  // namespace zorvik::ai
