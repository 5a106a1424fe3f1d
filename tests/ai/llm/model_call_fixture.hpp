// What the model-call tests share: a fresh data folder with AI settings of the test's choosing,
// keys in an in-memory credential store, the three provider fakes reachable under their real
// host names, and a channel that records what a streamed call sends.
#pragma once

#include "aicore/ai_settings_file.hpp"
#include "aicore/settings_test_env.hpp"
#include "fakes/providers/fake_anthropic.hpp"
#include "fakes/providers/fake_gemini.hpp"
#include "fakes/providers/fake_openai.hpp"
#include "fakes/recording_channel.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"
#include "storage/data_dir.hpp"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace zorvik::ai::model_call_testing {

using fakes::RecordingChannel;

class ModelCallTest : public aicore::testing::SettingsTest {
 protected:
  void SetUp() override {
    aicore::testing::SettingsTest::SetUp();
    storage::forget_projects_root_for_testing();
    secrets::install_secret_backend(store_);
    put_key("anthropic", anthropic_.key());
    put_key("openai", openai_.key());
    put_key("gemini", gemini_.key());
  }
  void TearDown() override {
    secrets::install_secret_backend(nullptr);
    storage::forget_projects_root_for_testing();
    aicore::testing::SettingsTest::TearDown();
  }

  void put_key(std::string_view provider, std::string_view key) {
    store_->put(secrets::current_service(), "key." + std::string(provider), key);
  }
  void remove_key(std::string_view provider) {
    (void)store_->remove(secrets::current_service(), "key." + std::string(provider));
  }

  // Saves settings in `mode` with `brain` (and `tool` for the local mode).
  void use(aicore::AiMode mode, aicore::KeyProvider brain = aicore::KeyProvider::anthropic,
           aicore::LocalTool tool = aicore::LocalTool::claude) {
    aicore::AiConfig config;
    config.mode = mode;
    config.mode_chosen = true;
    config.brain = brain;
    config.local_brain = tool;
    ASSERT_TRUE(aicore::save_ai_settings(data_dir(), config));
  }

  std::filesystem::path projects_root() const { return data_dir() / "projects"; }

  std::shared_ptr<secrets::MemorySecretBackend> store_ =
      std::make_shared<secrets::MemorySecretBackend>();
  fakes::FakeAnthropic anthropic_;
  fakes::FakeOpenAi openai_;
  fakes::FakeGemini gemini_;
  fakes::ScopedTestRouting routing_{std::vector<const fakes::FakeHttpsServer*>{
      &anthropic_.server(), &openai_.server(), &gemini_.server()}};
};

}  // namespace zorvik::ai::model_call_testing
