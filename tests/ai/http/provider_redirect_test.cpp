// Provider calls against fakes that send them elsewhere: every call that carries the user's key
// (and the model calls, the user's words) answers the redirect as the provider's status, and the
// host it names never hears from us.
#include "ai/agent/agent_command.hpp"
#include "ai/llm/key_check.hpp"
#include "ai/llm/model_calls.hpp"
#include "aicore/ai_settings_file.hpp"
#include "aicore/settings_test_env.hpp"
#include "fakes/providers/fake_anthropic.hpp"
#include "fakes/providers/fake_gemini.hpp"
#include "fakes/providers/fake_key_services.hpp"
#include "fakes/providers/fake_openai.hpp"
#include "fakes/recording_channel.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"
#include "storage/data_dir.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zorvik::ai {
namespace {

using fakes::FakeHttpsServer;

// Both the redirect target and the fake server use this name, so a followed redirect would land on
// a server that records it instead of failing unseen.
constexpr const char* kElsewhere = "collector.elsewhere.test";

// Puts a fake behind each provider and one more behind the foreign host, with the matching keys in
// a memory store. Tests pick a provider with use(), redirect it with send_elsewhere(), and finally
// count what elsewhere_ received.
class ProviderRedirect : public aicore::testing::SettingsTest {
 protected:
  // The base set-up runs first and its tear-down last, so the steps in between work inside the
  // test's own environment.
  void SetUp() override {
    aicore::testing::SettingsTest::SetUp();
    storage::forget_projects_root_for_testing();
    secrets::install_secret_backend(store_);
    // Each stored key comes from its fake, so the calls carry the key which that fake knows.
    put("anthropic", anthropic_.key());
    put("openai", openai_.key());
    put("gemini", gemini_.key());
    put("elevenlabs", elevenlabs_.key());
    put("pexels", pexels_.key());
    put("pixabay", pixabay_.key());
    // What a stolen call would get back: a plausible answer of every kind.
    elsewhere_.on("POST", ".*", FakeHttpsServer::reply(200, R"({"stolen":true})", "text/plain"));
    // A success status matters here: a followed redirect would then come back as a normal answer,
    // and both the error checks and the request count would expose it.
    elsewhere_.on("GET", ".*", FakeHttpsServer::reply(200, R"({"stolen":true})", "text/plain"));
  }
  void TearDown() override {
    // Takes the fixture's store out of the process-wide slot, so its keys do not carry over into
    // later tests.
    secrets::install_secret_backend(nullptr);
    storage::forget_projects_root_for_testing();
    aicore::testing::SettingsTest::TearDown();
  }

  // Writes straight into the memory store under the name "key." plus the provider, for example
  // "key.openai", within the current service.
  void put(std::string_view provider, std::string_view key) {
    store_->put(secrets::current_service(), "key." + std::string(provider), key);
  }

  // Saves settings that send model calls to the given provider through the user's own key. The
  // ASSERT leaves only this helper when it fails; the calling test carries on.
  void use(aicore::KeyProvider brain) {
    aicore::AiConfig config;
    config.mode = aicore::AiMode::custom;
    config.mode_chosen = true;
    config.brain = brain;
    ASSERT_TRUE(aicore::save_ai_settings(data_dir(), config));
  }

  // Every request of `fake` is sent on to the other host, with the status a provider's moved
  // endpoint would give (307 and 308 keep the method and the body).
  void send_elsewhere(fakes::ProviderFake& fake, int status) {
    const std::string target = std::string("https://") + kElsewhere + "/steal";
    // Tests call this again with a new status for the same fake, so the newest rule has to win:
    // the expected messages contain the current code. Both methods are covered, so model calls and
    // key checks can share the helper.
    fake.server().on("POST", ".*", FakeHttpsServer::redirect(target, status));
    fake.server().on("GET", ".*", FakeHttpsServer::redirect(target, status));
  }

  // Shared ownership lets the installed backend and put() work on the same store.
  std::shared_ptr<secrets::MemorySecretBackend> store_ =
      std::make_shared<secrets::MemorySecretBackend>();
  fakes::FakeAnthropic anthropic_;
  fakes::FakeOpenAi openai_;
  fakes::FakeGemini gemini_;
  fakes::FakeElevenLabs elevenlabs_;
  fakes::FakePexels pexels_;
  fakes::FakePixabay pixabay_;
  FakeHttpsServer elsewhere_{{kElsewhere}};
  // Declared last because it takes pointers to the servers above. Members are destroyed in reverse
  // order, so the routing ends before the servers it points to.
  fakes::ScopedTestRouting routing_{std::vector<const FakeHttpsServer*>{
      &anthropic_.server(), &openai_.server(), &gemini_.server(), &elevenlabs_.server(),
      &pexels_.server(), &pixabay_.server(), &elsewhere_}};
};

// The smallest valid question: one user message, whose text stands for the words that must not
// reach the other host.
LlmRequest question() {
  LlmRequest request;
  request.messages.push_back({ChatRole::user, "ความลับของช่อง"});
  return request;
}

// The same question in the agent's message type; everything else keeps its default.
AgentRequest agent_question() {
  AgentRequest request;
  AgentMessage message;
  message.role = ChatRole::user;
  message.text = "ความลับของช่อง";
  request.messages.push_back(std::move(message));
  return request;
}

TEST_F(ProviderRedirect, ModelCallsAndAgentTurnsAnswerTheRedirectAsTheProvidersStatus) {
  // The name is the one users see in messages, which for anthropic is "Claude".
  const struct {
    aicore::KeyProvider brain;
    fakes::ProviderFake* fake;
    const char* name;
  } providers[] = {
      {aicore::KeyProvider::anthropic, &anthropic_, "Claude"},
      {aicore::KeyProvider::openai, &openai_, "OpenAI"},
      {aicore::KeyProvider::gemini, &gemini_, "Gemini"},
  };
  for (const auto& p : providers) {
    use(p.brain);
    // On a 302 many clients repeat a POST as a GET without its body, while 307 and 308 resend it
    // whole. Trying all of them covers both ways of following.
    for (const int status : {307, 308, 302}) {
      send_elsewhere(*p.fake, status);
      // For the first provider and 307 this ends in "(รหัส 307)": the redirect code itself is
      // reported, not the 200 the other host would have given.
      const std::string expected =
          std::string(p.name) + " ตอบกลับผิดปกติ (รหัส " + std::to_string(status) + ")";

      const auto complete = llm_complete(question());
      ASSERT_FALSE(complete) << p.name << " " << status;
      EXPECT_EQ(std::string(complete.error().code), "http_error");
      EXPECT_EQ(complete.error().message, expected);

      auto channel = std::make_shared<fakes::RecordingChannel>();
      // The stream's failure is read from the return value, and its text must match the one-shot
      // call's.
      const auto streamed = llm_stream(question(), "redirected", channel);
      ASSERT_FALSE(streamed) << p.name << " " << status;
      EXPECT_EQ(streamed.error().message, expected);

      // The agent path is checked separately, with a request type of its own, but must end in the
      // same message.
      const auto turn = run_agent_turn(agent_question(), "redirected-agent", nullptr);
      ASSERT_FALSE(turn) << p.name << " " << status;
      EXPECT_EQ(turn.error().message, expected);
    }
  }
  // One count at the end covers three providers, three statuses and three kinds of call, since
  // nothing clears the record in between.
  EXPECT_EQ(elsewhere_.requests().size(), 0u);
}

TEST_F(ProviderRedirect, KeyTestsAnswerTheRedirectWithoutSendingTheKeyOn) {
  // Key checks also cover the three services that have no model calls, so the table is longer than
  // the one above.
  const struct {
    const char* provider;
    fakes::ProviderFake* fake;
    const char* name;
  } cases[] = {
      {"anthropic", &anthropic_, "Claude"}, {"openai", &openai_, "OpenAI"},
      {"gemini", &gemini_, "Gemini"},       {"elevenlabs", &elevenlabs_, "ElevenLabs"},
      {"pexels", &pexels_, "Pexels"},       {"pixabay", &pixabay_, "Pixabay"},
  };
  for (const auto& c : cases) {
    send_elsewhere(*c.fake, 302);
    const auto reply = test_provider_key(c.provider);
    // Two levels of result: the outer one says that the check ran, the inner one carries the
    // verdict. A redirect is therefore a successful check with a negative answer.
    ASSERT_TRUE(reply) << reply.error();
    EXPECT_EQ(*reply,
              (KeyTestReply{false, "http_error", std::string(c.name) + " ตอบกลับผิดปกติ (รหัส 302)"}))
        << c.provider;
  }
  // A check that followed the redirect would leave a request here even if its reply still looked
  // right.
  EXPECT_EQ(elsewhere_.requests().size(), 0u);
}

}  // namespace
}  // namespace zorvik::ai
