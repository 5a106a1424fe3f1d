// The key test against each service's fake: the probe each provider gets and the verdicts.
#include "ai/llm/key_check.hpp"

#include "core/http_test_routing.hpp"
#include "fakes/providers/fake_anthropic.hpp"
#include "fakes/providers/fake_gemini.hpp"
#include "fakes/providers/fake_key_services.hpp"
#include "fakes/providers/fake_openai.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"

#include <gtest/gtest.h>

namespace zorvik::ai {
namespace {

using namespace std::chrono_literals;

class KeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    secrets::install_secret_backend(store_);
    put("anthropic", anthropic_.key());
    put("openai", openai_.key());
    put("gemini", gemini_.key());
    put("elevenlabs", elevenlabs_.key());
    put("pexels", pexels_.key());
    put("pixabay", pixabay_.key());
  }
  void TearDown() override { secrets::install_secret_backend(nullptr); }

  void put(std::string_view provider, std::string_view key) {
    store_->put(secrets::current_service(), "key." + std::string(provider), key);
  }

  KeyTestReply verdict(std::string_view provider) {
    auto reply = test_provider_key(provider);
    EXPECT_TRUE(reply) << reply.error();
    return reply.value_or(KeyTestReply{});
  }

  std::shared_ptr<secrets::MemorySecretBackend> store_ =
      std::make_shared<secrets::MemorySecretBackend>();
  fakes::FakeAnthropic anthropic_;
  fakes::FakeOpenAi openai_;
  fakes::FakeGemini gemini_;
  fakes::FakeElevenLabs elevenlabs_;
  fakes::FakePexels pexels_;
  fakes::FakePixabay pixabay_;
  fakes::ScopedTestRouting routing_{std::vector<const fakes::FakeHttpsServer*>{
      &anthropic_.server(), &openai_.server(), &gemini_.server(), &elevenlabs_.server(),
      &pexels_.server(), &pixabay_.server()}};
};

TEST_F(KeyTest, AWorkingKeyOfEachProvider) {
  const struct {
    const char* provider;
    const char* message;
  } cases[] = {
      {"anthropic", "key ของ Claude ใช้งานได้"},
      {"openai", "key ของ OpenAI ใช้งานได้"},
      {"gemini", "key ของ Gemini ใช้งานได้"},
      {"elevenlabs", "key ของ ElevenLabs ใช้งานได้"},
      {"pexels", "key ของ Pexels ใช้งานได้ เหลือคำขอเดือนนี้ 19500 ครั้ง"},
      {"pixabay", "key ของ Pixabay ใช้งานได้"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(verdict(c.provider), (KeyTestReply{true, "ok", c.message})) << c.provider;
  }
  EXPECT_EQ(core::record::write(verdict("openai")).dump(),
            R"({"ok":true,"code":"ok","message":"key ของ OpenAI ใช้งานได้"})");

  const auto probe = [](const fakes::ProviderFake& fake) { return fake.requests().at(0); };
  EXPECT_EQ(probe(anthropic_).path, "/v1/models");
  EXPECT_EQ(probe(anthropic_).query, "limit=1");
  EXPECT_EQ(probe(anthropic_).header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(probe(gemini_).query, "pageSize=1");
  EXPECT_EQ(probe(pexels_).query, "query=city&per_page=1");
  EXPECT_EQ(probe(pixabay_).query, "key=12345-pixabaytestkey&q=city&per_page=3");
  EXPECT_EQ(probe(elevenlabs_).method, "GET");

  pexels_.set_rate_limit_remaining(std::nullopt);
  EXPECT_EQ(verdict("pexels").message, "key ของ Pexels ใช้งานได้");
}

TEST_F(KeyTest, RefusedAndMissingKeysAnswerWithTheirCode) {
  EXPECT_EQ(test_provider_key("claude").error(), "ไม่รู้จักผู้ให้บริการ claude");

  (void)store_->remove(secrets::current_service(), "key.openai");
  EXPECT_EQ(verdict("openai"), (KeyTestReply{false, "no_key", "ยังไม่ได้บันทึก key ของ OpenAI"}));

  put("openai", "sk-wrong");
  EXPECT_EQ(verdict("openai").code, "unauthorized");
  put("gemini", "AIza-wrong");
  EXPECT_EQ(verdict("gemini"),
            (KeyTestReply{false, "unauthorized",
                          "key ของ Gemini ไม่ถูกต้องหรือถูกยกเลิกแล้ว ตรวจว่าคัดลอกมาครบทั้งตัว"}));

  // A key the service accepts but limits still works.
  elevenlabs_.respond(
      401, fakes::FakeElevenLabs::error_body(
               "missing_permissions", "The API key you used is missing the permission user_read"));
  EXPECT_EQ(verdict("elevenlabs"),
            (KeyTestReply{true, "missing_permission",
                          "key ของ ElevenLabs ใช้ได้ แต่ถูกจำกัดสิทธิ์ "
                          "ตรวจว่าเปิดสิทธิ์ที่จำเป็นไว้ในหน้าตั้งค่า key ของ ElevenLabs"}));

  // The key travels in the query here: nothing of it reaches the answer.
  put("pixabay", "secret-pixabay-key");
  const auto pixabay = verdict("pixabay");
  EXPECT_EQ(pixabay.code, "unauthorized");
  EXPECT_EQ(pixabay.message.find("secret-pixabay-key"), std::string::npos);
}

TEST_F(KeyTest, TransportFailuresAnswerTooAndNeverCarryTheAddress) {
  openai_.server().get("/v1/models", openai_.server().silent());
  const auto slow = test_provider_key("openai", 300ms);
  ASSERT_TRUE(slow);
  EXPECT_EQ(*slow, (KeyTestReply{false, "timeout", "OpenAI ตอบช้าเกินไป ลองใหม่อีกครั้ง"}));

  put("pixabay", "secret-pixabay-key");
  core::http::testing::set_test_routing({"pixabay.com:443:127.0.0.1:1"},
                                        pixabay_.server().ca_file().string());
  const auto refused = verdict("pixabay");
  EXPECT_EQ(refused.code, "network");
  EXPECT_EQ(refused.message.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace zorvik::ai
