// llm_complete and llm_stream end to end in the process: settings on disk, keys in the
// credential store, the real HTTP layer and TLS against the provider fakes.
#include "ai/llm/model_calls.hpp"

#include "ai/llm/model_call_fixture.hpp"
#include "ai/stream_registry.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <fstream>
#include <future>

namespace zorvik::ai {
namespace {

using fakes::FakeAnthropic;
using fakes::FakeGemini;
using fakes::FakeOpenAi;
using fakes::StreamScript;
using model_call_testing::ModelCallTest;
using model_call_testing::RecordingChannel;
using nlohmann::json;

constexpr char kMode[] = R"({"type":"mode","streaming":true})";

std::string delta(std::string_view text) {
  return R"({"type":"delta","text":)" + json(text).dump() + "}";
}

LlmRequest greeting() {
  LlmRequest request;
  request.system = "sys";
  request.messages = {{ChatRole::user, "สวัสดี"}};
  request.effort = "high";
  return request;
}

std::string result_text(const aicore::AiResult<LlmResult>& result) {
  if (!result) {
    return std::string(result.error().code) + ": " + result.error().message;
  }
  return core::record::write(*result).dump();
}

struct ProviderCase {
  aicore::KeyProvider brain;
  std::string expected_path;
  std::string expected_body;
  std::string expected_result;
};

class ModelCalls : public ModelCallTest {
 protected:
  std::vector<ProviderCase> provider_cases() const {
    return {
        {aicore::KeyProvider::anthropic, "/v1/messages",
         fmt::format(R"({{"fallbacks":"default","max_tokens":16000,"messages":[{{"content":"สวัสดี",)"
                     R"("role":"user"}}],"model":"{}","output_config":{{"effort":"high"}},)"
                     R"("stream":true,"system":"sys"}})",
                     default_model(aicore::AiSource::anthropic, AiRole::main)),
         R"({"text":"สวัสดีครับ","provider":"anthropic","model":"claude-sonnet-4-6-20260101",)"
         R"("inputTokens":25,"outputTokens":12,"stopReason":"end_turn","truncated":false,)"
         R"("chargedMc":null,"budgetLeftMc":null})"},
        {aicore::KeyProvider::openai, "/v1/responses",
         fmt::format(R"({{"input":[{{"content":"สวัสดี","role":"user"}}],"instructions":"sys",)"
                     R"("max_output_tokens":16000,"model":"{}","reasoning":{{"effort":"high"}},)"
                     R"("store":false,"stream":true}})",
                     default_model(aicore::AiSource::openai, AiRole::main)),
         R"({"text":"สวัสดีครับ","provider":"openai","model":"gpt-5.2-2026-01-01",)"
         R"("inputTokens":31,"outputTokens":9,"stopReason":"completed","truncated":false,)"
         R"("chargedMc":null,"budgetLeftMc":null})"},
        {aicore::KeyProvider::gemini,
         fmt::format("/v1beta/models/{}:streamGenerateContent",
                     default_model(aicore::AiSource::gemini, AiRole::main)),
         R"({"contents":[{"parts":[{"text":"สวัสดี"}],"role":"user"}],"generationConfig":)"
         R"({"maxOutputTokens":16000,"thinkingConfig":{"thinkingLevel":"high"}},)"
         R"("systemInstruction":{"parts":[{"text":"sys"}]}})",
         R"({"text":"สวัสดีครับ","provider":"gemini","model":"gemini-3-flash-001",)"
         R"("inputTokens":18,"outputTokens":11,"stopReason":"STOP","truncated":false,)"
         R"("chargedMc":null,"budgetLeftMc":null})"},
    };
  }

  std::vector<fakes::RecordedRequest> requests_of(aicore::KeyProvider brain) const {
    switch (brain) {
      case aicore::KeyProvider::openai:
        return openai_.requests();
      case aicore::KeyProvider::gemini:
        return gemini_.requests();
      default:
        return anthropic_.requests();
    }
  }
};

TEST_F(ModelCalls, StreamDeliversDeltasInOrderAndAFullResultForEachProvider) {
  for (const auto& c : provider_cases()) {
    SCOPED_TRACE(aicore::key_provider_id(c.brain));
    use(aicore::AiMode::custom, c.brain);
    auto channel = std::make_shared<RecordingChannel>();
    const auto result =
        llm_stream(greeting(), "s-" + std::string(aicore::key_provider_id(c.brain)), channel);
    EXPECT_EQ(result_text(result), c.expected_result);
    EXPECT_EQ(channel->messages(), (std::vector<std::string>{kMode, delta("สวัสดี"), delta("ครับ")}));

    const auto requests = requests_of(c.brain);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, c.expected_path);
    EXPECT_EQ(requests[0].body, c.expected_body);
    EXPECT_EQ(requests[0].header("accept"), "text/event-stream");
    EXPECT_EQ(requests[0].header("content-type"), "application/json");
  }
  EXPECT_EQ(gemini_.requests()[0].query, "alt=sse");
  EXPECT_EQ(gemini_.requests()[0].header("x-goog-api-key"), gemini_.key());
  EXPECT_EQ(anthropic_.requests()[0].header("anthropic-beta"), "server-side-fallback-2026-07-01");
  EXPECT_EQ(openai_.requests()[0].header("authorization"), "Bearer " + openai_.key());
}

TEST_F(ModelCalls, CompleteAnswersWholeForEachProvider) {
  const std::string anthropic_model(default_model(aicore::AiSource::anthropic, AiRole::main));
  for (const auto brain :
       {aicore::KeyProvider::anthropic, aicore::KeyProvider::openai, aicore::KeyProvider::gemini}) {
    SCOPED_TRACE(aicore::key_provider_id(brain));
    use(aicore::AiMode::custom, brain);
    const auto result = llm_complete(greeting());
    ASSERT_TRUE(result) << result_text(result);
    EXPECT_EQ(result->text, "สวัสดีครับ");
    EXPECT_EQ(result->provider, aicore::key_provider_id(brain));
    const auto sent = json::parse(requests_of(brain).back().body);
    EXPECT_FALSE(sent.contains("stream"));
    EXPECT_NE(requests_of(brain).back().header("accept"), "text/event-stream");
  }
  EXPECT_EQ(gemini_.requests().back().path,
            fmt::format("/v1beta/models/{}:generateContent",
                        default_model(aicore::AiSource::gemini, AiRole::main)));
  // A padded key is sent trimmed.
  put_key("anthropic", "  " + anthropic_.key() + "\n");
  use(aicore::AiMode::custom, aicore::KeyProvider::anthropic);
  EXPECT_TRUE(llm_complete(greeting()));
  EXPECT_EQ(anthropic_.requests().back().header("x-api-key"), anthropic_.key());
}

TEST_F(ModelCalls, AStreamWithoutItsEndMarkerIsCut) {
  use(aicore::AiMode::custom, aicore::KeyProvider::anthropic);
  anthropic_.stream(StreamScript{FakeAnthropic::text_turn({"ครึ่ง", "ทาง"}, "end_turn", false)});
  auto channel = std::make_shared<RecordingChannel>();
  const auto result = llm_stream(greeting(), "cut", channel);
  EXPECT_EQ(result_text(result),
            "stream_cut: คำตอบจาก Claude ขาดหายระหว่างทาง ตรวจการเชื่อมต่อแล้วลองใหม่");
  EXPECT_EQ(channel->messages(), (std::vector<std::string>{kMode, delta("ครึ่ง"), delta("ทาง")}));

  use(aicore::AiMode::custom, aicore::KeyProvider::gemini);
  gemini_.stream(StreamScript{FakeGemini::text_turn({"a", "b"}, "")});
  EXPECT_EQ(llm_stream(greeting(), "cut-gemini", nullptr).error().code, std::string("stream_cut"));

  use(aicore::AiMode::custom, aicore::KeyProvider::openai);
  openai_.stream(StreamScript{FakeOpenAi::text_turn({"a"}, "completed", false)});
  EXPECT_EQ(llm_stream(greeting(), "cut-openai", nullptr).error().code, std::string("stream_cut"));
}

TEST_F(ModelCalls, CancelEndsARunningStreamAndThenFindsNothing) {
  use(aicore::AiMode::custom, aicore::KeyProvider::anthropic);
  // The reply sends its first text and then stays open without another byte.
  auto script = FakeAnthropic::text_turn({"เริ่ม"});
  script.resize(4);  // message_start, block start, ping, the first delta
  anthropic_.stream(StreamScript{script, /*hold_open=*/true});

  auto channel = std::make_shared<RecordingChannel>();
  auto running =
      std::async(std::launch::async, [&] { return llm_stream(greeting(), "c-1", channel); });
  channel->wait_for(2);
  EXPECT_TRUE(cancel_stream("c-1"));
  const auto result = running.get();
  EXPECT_EQ(result_text(result), "cancelled: ยกเลิกแล้ว");
  EXPECT_EQ(channel->messages(), (std::vector<std::string>{kMode, delta("เริ่ม")}));
  EXPECT_FALSE(cancel_stream("c-1"));
}

TEST_F(ModelCalls, ACancelBeforeTheCallRegistersIsHonoured) {
  use(aicore::AiMode::custom, aicore::KeyProvider::openai);
  EXPECT_FALSE(cancel_stream("early-1"));
  auto channel = std::make_shared<RecordingChannel>();
  EXPECT_EQ(result_text(llm_stream(greeting(), "early-1", channel)), "cancelled: ยกเลิกแล้ว");
  EXPECT_EQ(channel->messages(), std::vector<std::string>{kMode});
  EXPECT_TRUE(openai_.requests().empty());
}

TEST_F(ModelCalls, FailuresNameTheProvider) {
  use(aicore::AiMode::custom, aicore::KeyProvider::anthropic);
  remove_key("anthropic");
  auto channel = std::make_shared<RecordingChannel>();
  EXPECT_EQ(result_text(llm_stream(greeting(), "nokey", channel)),
            "no_key: ยังไม่ได้บันทึก key ของ Claude");
  EXPECT_EQ(channel->messages(), std::vector<std::string>{kMode}) << "the mode event comes first";
  EXPECT_EQ(result_text(llm_complete(greeting())), "no_key: ยังไม่ได้บันทึก key ของ Claude");

  put_key("anthropic", "sk-ant-wrong");
  EXPECT_EQ(result_text(llm_stream(greeting(), "badkey", nullptr)),
            "unauthorized: key ของ Claude ไม่ถูกต้องหรือถูกยกเลิกแล้ว ตรวจว่าคัดลอกมาครบทั้งตัว");

  use(aicore::AiMode::custom, aicore::KeyProvider::gemini);
  put_key("gemini", "AIza-wrong");
  EXPECT_EQ(llm_complete(greeting()).error().code, std::string("unauthorized"));
  put_key("gemini", gemini_.key());
  gemini_.respond(503, FakeGemini::error_body(503, "UNAVAILABLE", "The model is overloaded."));
  EXPECT_EQ(result_text(llm_stream(greeting(), "busy", nullptr)),
            "provider_error: Gemini ขัดข้องชั่วคราว ลองใหม่อีกครั้งในอีกสักครู่");

  use(aicore::AiMode::custom, aicore::KeyProvider::openai);
  openai_.stream(StreamScript{{FakeOpenAi::error_event("rate_limit_exceeded", "slow down"),
                               FakeOpenAi::completed(FakeOpenAi::response_object("x"))}});
  EXPECT_EQ(llm_stream(greeting(), "limited", nullptr).error().code, std::string("rate_limited"));

  auto empty = greeting();
  empty.messages.push_back({ChatRole::assistant, "  "});
  EXPECT_EQ(result_text(llm_complete(empty)), "invalid_request: มีข้อความว่างในคำขอ");
}

TEST_F(ModelCalls, PicturesGoWithTheFirstMessageAndBadOnesStopBeforeAnyEvent) {
  use(aicore::AiMode::custom, aicore::KeyProvider::anthropic);
  const auto folder = projects_root() / "p1";
  std::filesystem::create_directories(folder);
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "rest-of-picture";
  std::ofstream(folder / "frame.png", std::ios::binary) << png;
  std::ofstream(temp() / "outside.png", std::ios::binary) << png;

  auto request = greeting();
  request.images = {(folder / "frame.png").string()};
  ASSERT_TRUE(llm_complete(request));
  const auto sent = json::parse(anthropic_.requests().back().body);
  EXPECT_EQ(sent["messages"][0]["content"][0],
            (json{{"type", "image"},
                  {"source", json{{"type", "base64"},
                                  {"media_type", "image/png"},
                                  {"data", "iVBORw0KGgpyZXN0LW9mLXBpY3R1cmU="}}}}));

  request.images = {(temp() / "outside.png").string()};
  auto channel = std::make_shared<RecordingChannel>();
  const auto refused = llm_stream(request, "pictures", channel);
  EXPECT_EQ(result_text(refused), "invalid_request: ส่งได้เฉพาะรูปในโฟลเดอร์โปรเจกต์ของแอป");
  EXPECT_TRUE(channel->messages().empty());
  EXPECT_FALSE(cancel_stream("pictures")) << "never registered";

  // A request its checks refuse reads no picture: the refusal is the request's, not the picture's.
  request.messages.assign(201, request.messages.front());
  EXPECT_EQ(result_text(llm_complete(request)), "invalid_request: คำขอมีข้อความมากเกินไป");
}

TEST_F(ModelCalls, LocalAndRelaySourcesAnswerTheirErrorsUntilTheyExist) {
  use(aicore::AiMode::local, aicore::KeyProvider::anthropic, aicore::LocalTool::codex);
  auto channel = std::make_shared<RecordingChannel>();
  EXPECT_EQ(result_text(llm_stream(greeting(), "local", channel)),
            "not_installed: ยังไม่พบโปรแกรม Codex ในเครื่องนี้ ติดตั้งแล้วกดตรวจสถานะอีกครั้ง");
  EXPECT_EQ(channel->messages(), std::vector<std::string>{R"({"type":"mode","streaming":false})"});
  use(aicore::AiMode::local, aicore::KeyProvider::anthropic, aicore::LocalTool::claude);
  EXPECT_EQ(llm_complete(greeting()).error().message,
            "ยังไม่พบโปรแกรม Claude Code ในเครื่องนี้ ติดตั้งแล้วกดตรวจสถานะอีกครั้ง");

  use(aicore::AiMode::rorov);
  channel = std::make_shared<RecordingChannel>();
  EXPECT_EQ(llm_stream(greeting(), "relay", channel).error().code,
            std::string("rorov_not_connected"));
  EXPECT_EQ(channel->messages(), std::vector<std::string>{kMode});
  EXPECT_EQ(llm_complete(greeting()).error().code, std::string("rorov_not_connected"));
}

TEST_F(ModelCalls, AnAdapterForEveryBrainAndNoneForTheOtherKeys) {
  for (const auto brain :
       {aicore::KeyProvider::anthropic, aicore::KeyProvider::openai, aicore::KeyProvider::gemini}) {
    const auto provider = provider_for_source(brain, "k", "m");
    ASSERT_TRUE(provider);
    EXPECT_EQ((*provider)->source_id(), aicore::key_provider_id(brain));
  }
  EXPECT_EQ(provider_for_source(aicore::KeyProvider::pexels, "k", "m").error(),
            aicore::AiErrorKind::internal("brain is not an LLM"));
}

}  // namespace
}  // namespace zorvik::ai
