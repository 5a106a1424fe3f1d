// The one-shot and streamed drivers with adapters that have no HTTP stream or no HTTP at all,
// and the cloud drivers' own time limit.
#include "ai/llm/anthropic_provider.hpp"
#include "ai/llm/llm_test_inputs.hpp"
#include "ai/llm/stream_call.hpp"

#include "fakes/providers/fake_anthropic.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>

namespace zorvik::ai {
namespace {

using testing::one_message;
using Type = aicore::AiErrorKind::Type;
using namespace std::chrono_literals;

// An adapter whose HTTP side must never be reached.
class NoHttpProvider : public LlmProvider {
 public:
  // The id and the display name differ on purpose for the tests: user messages must show "Codex",
  // not "local-codex".
  std::string_view source_id() const override { return "local-codex"; }
  std::string_view display_name() const override { return "Codex"; }
  aicore::AiKindResult<aicore::ProviderRequest> build_request(const LlmRequest&) const override {
    // Counting before failing lets a test tell a build that was refused from one that was never
    // tried.
    ++http_builds;
    return std::unexpected(aicore::AiErrorKind::internal("Local mode does not use HTTP"));
  }
  aicore::AiKindResult<LlmResult> parse_reply(std::string_view) const override {
    return std::unexpected(aicore::AiErrorKind::of(Type::decode));
  }
  aicore::AiErrorKind status_error(std::uint16_t, std::string_view) const override {
    return aicore::AiErrorKind::of(Type::cli_error);
  }
  // With no stream format, the stream driver has to fall back to a local turn or a one-shot call.
  StreamFormat stream_format() const override { return StreamFormat::none; }
  // Goes through build_request, so a stream build raises the same counter.
  aicore::AiKindResult<aicore::ProviderRequest> build_stream_request(
      const LlmRequest& request) const override {
    return build_request(request);
  }
  // Mutable so that the const build methods can count, and atomic so that the count stays valid if
  // a driver builds on another thread.
  mutable std::atomic<int> http_builds{0};
};

// A local adapter: its turn runs as a blocking job.
class LocalTurnProvider final : public NoHttpProvider {
 public:
  explicit LocalTurnProvider(LocalTurn turn) : turn_(std::move(turn)) {}
  // Returns a copy of the stored job, so one adapter can serve several calls.
  std::optional<LocalTurn> local_turn(const LlmRequest&) const override { return turn_; }

 private:
  LocalTurn turn_;
};

// A local job must give the same outcome through both drivers, and its failures must come back as
// ordinary errors.
TEST(CallDrivers, ALocalTurnAnswersWithoutHttp) {
  const LocalTurnProvider local([] {
    return aicore::AiKindResult<LlmResult>(
        LlmResult{.text = "จากเครื่อง", .provider = "local-codex"});
  });
  const auto once = provider_complete(local, one_message());
  ASSERT_TRUE(once);
  EXPECT_EQ(once->text, "จากเครื่อง");
  std::vector<std::string> deltas;
  const auto streamed =
      stream_provider_call(local, one_message(), core::CancelFlag(),
                           [&](std::string_view text) { deltas.emplace_back(text); });
  ASSERT_TRUE(streamed);
  // The job delivers its text only in the final result, so the delta callback is not used even
  // though one was passed.
  EXPECT_TRUE(deltas.empty());
  // Covers both calls above: neither the one-shot nor the streamed path tried a build.
  EXPECT_EQ(local.http_builds, 0);

  const LocalTurnProvider failing([] {
    return aicore::AiKindResult<LlmResult>(
        std::unexpected(aicore::AiErrorKind::of(Type::usage_limit)));
  });
  // The error kind alone has no provider name; the message gets "Codex" from the adapter's display
  // name.
  EXPECT_EQ(provider_complete(failing, one_message()).error().message,
            "โควตาแพ็กเกจของคุณที่ใช้ผ่าน Codex เต็มแล้วในช่วงนี้ รอให้โควตารีเซ็ตแล้วลองใหม่ "
            "หรือสลับไปใช้แหล่ง AI อื่น");
  // The return type is spelled out because a lambda that only throws would be deduced as void. The
  // driver must catch the exception and report its text as an internal error.
  const LocalTurnProvider throwing(
      []() -> aicore::AiKindResult<LlmResult> { throw std::runtime_error("boom"); });
  EXPECT_EQ(provider_complete(throwing, one_message()).error().message, "เกิดข้อผิดพลาดในแอป: boom");
}

TEST(CallDrivers, ACancelStopsTheWaitForALocalTurn) {
  // One promise reports that the job has begun, the other keeps it blocked for as long as the test
  // wants.
  std::promise<void> started;
  std::promise<void> finish;
  // A shared future can be copied, which the job needs because local_turn() hands out copies of
  // it.
  auto finish_future = finish.get_future().share();
  const LocalTurnProvider slow([&started, finish_future] {
    started.set_value();
    finish_future.wait();
    return aicore::AiKindResult<LlmResult>(LlmResult{});
  });
  core::CancelSource cancel;
  // The call blocks until it is cancelled, so it runs on its own thread and leaves this one free
  // to cancel it.
  auto running = std::async(std::launch::async, [&] {
    return stream_provider_call(slow, one_message(), cancel.flag(), nullptr);
  });
  // Waiting for the job to start makes the cancel hit a turn in progress rather than one not yet
  // begun.
  started.get_future().wait();
  cancel.set();
  // The job is still blocked at this point, so get() can return only if the driver gives up
  // waiting for it. A driver that waited for the job would hang here.
  EXPECT_EQ(running.get().error().code, std::string("cancelled"));
  finish.set_value();  // the job itself ends on its own
}

TEST(CallDrivers, WithoutAStreamOrALocalTurnTheStreamIsOneOneShotCall) {
  // The one-shot path runs and fails at its build: no stream request is ever made.
  const NoHttpProvider provider;
  std::vector<std::string> deltas;
  const auto result =
      stream_provider_call(provider, one_message(), core::CancelFlag(),
                           [&](std::string_view text) { deltas.emplace_back(text); });
  EXPECT_EQ(result.error().message, "เกิดข้อผิดพลาดในแอป: Local mode does not use HTTP");
  // The count of one also shows that a failed build is not tried again.
  EXPECT_EQ(provider.http_builds, 1);
  EXPECT_TRUE(deltas.empty());
  // Validation comes first, with the adapter's name.
  EXPECT_EQ(provider_complete(provider, LlmRequest{}).error().message, "คำขอไม่มีข้อความ");
}

TEST(CallDrivers, AStreamThatOutrunsItsTimeLimitFailsWithTimeout) {
  // The fake and its routing live in this test, routing second, so that it is torn down before the
  // server it uses.
  fakes::FakeAnthropic anthropic;
  fakes::ScopedTestRouting routing(anthropic.server());
  auto script = fakes::FakeAnthropic::text_turn({"ช้า"});
  // Keeps the start of the scripted turn, text included, and drops its end. With the connection
  // held open, the call sees neither a finish nor a disconnect, which leaves the time limit as the
  // way out.
  script.resize(4);
  anthropic.stream(fakes::StreamScript{script, /*hold_open=*/true});
  // The third credential is the time limit; 1.5 seconds leaves room for the first text to arrive
  // and still keeps the test short.
  const AnthropicProvider provider(CloudCredentials{anthropic.key(), "claude-haiku-4-5", 1500ms});
  std::vector<std::string> deltas;
  const auto result =
      stream_provider_call(provider, one_message(), core::CancelFlag(),
                           [&](std::string_view text) { deltas.emplace_back(text); });
  EXPECT_EQ(result.error().code, std::string("timeout"));
  // Text that arrived before the limit has already been passed on, so a caller can hold partial
  // output from a call that fails.
  EXPECT_EQ(deltas, std::vector<std::string>{"ช้า"});

  // A cancel set before the exchange opens ends the call at once, before any request.
  core::CancelSource cancel;
  cancel.set();
  // The timed-out call has already left a request in the record, so the check compares with this
  // count and not with zero.
  const auto before = anthropic.requests().size();
  EXPECT_EQ(stream_provider_call(provider, one_message(), cancel.flag(), nullptr).error().code,
            std::string("cancelled"));
  EXPECT_EQ(anthropic.requests().size(), before);
}

TEST(ProviderHelpers, HeaderNumbersRelayProvidersAndModelOverrides) {
  // A leading plus and surrounding blanks are accepted.
  EXPECT_EQ(aicore::parse_header_u64("+42"), 42u);
  EXPECT_EQ(aicore::parse_header_u64("  7 "), 7u);
  // This is 2^64 - 1, the largest value that fits. One more, in the list below, must give nothing
  // rather than wrap round to 0.
  EXPECT_EQ(aicore::parse_header_u64("18446744073709551615"), 18446744073709551615u);
  // In order: a sign that is not allowed, a sign without digits, no text, trailing letters, and
  // overflow.
  for (const char* bad : {"-1", "+", "", "12a", "18446744073709551616"}) {
    EXPECT_EQ(aicore::parse_header_u64(std::string(bad)), std::nullopt) << bad;
  }
  EXPECT_EQ(aicore::parse_header_u64(std::nullopt), std::nullopt);

  // A missing or empty name means anthropic, but an unrecognised one stays unknown instead of
  // falling back. Case and surrounding blanks do not matter.
  EXPECT_EQ(parse_relay_provider(std::nullopt), RelayProvider::anthropic);
  EXPECT_EQ(parse_relay_provider(""), RelayProvider::anthropic);
  EXPECT_EQ(parse_relay_provider("  ANTHROPIC "), RelayProvider::anthropic);
  EXPECT_EQ(parse_relay_provider("OpenAI"), RelayProvider::openai);
  EXPECT_EQ(parse_relay_provider("gemini"), RelayProvider::unknown);

  LlmRequest request;
  request.model = "  gpt-6-luna ";
  EXPECT_EQ(request_model_override(request), "gpt-6-luna");
  // Blanks around a name are trimmed, but one inside makes it invalid. The override is then
  // treated as absent, not reported as an error.
  request.model = "bad model";
  EXPECT_EQ(request_model_override(request), std::nullopt);

  const auto document = nlohmann::json::parse(R"({"a": {"n": 5, "neg": -1, "f": 1.5, "s": "t"}})");
  // Only a whole number of zero or more is read. Negative, fractional and missing values all give
  // nothing, so none is rounded or wrapped.
  EXPECT_EQ(json_u64_at(document, "/a/n"), 5u);
  EXPECT_EQ(json_u64_at(document, "/a/neg"), std::nullopt);
  EXPECT_EQ(json_u64_at(document, "/a/f"), std::nullopt);
  EXPECT_EQ(json_u64_at(document, "/a/missing"), std::nullopt);
  EXPECT_EQ(json_text_at(document, "/a/s"), "t");
  // A number is not turned into text: the type in the document has to match the one asked for.
  EXPECT_EQ(json_text_at(document, "/a/n"), std::nullopt);
}

}  // namespace
}  // namespace zorvik::ai
