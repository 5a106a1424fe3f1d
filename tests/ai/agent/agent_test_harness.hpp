// What the agent command tests share: a fresh data folder with AI settings, an in-memory key
// store, the three provider fakes reached under their real host names, and `llm_agent` called
// through the command table with its channel recorded.
#pragma once

#include "aicore/ai_settings.hpp"
#include "aicore/ai_settings_file.hpp"
#include "aicore/settings_test_env.hpp"
#include "commands/agent_commands.hpp"
#include "commands/dispatch.hpp"
#include "commands/llm_commands.hpp"
#include "commands/registry.hpp"
#include "fakes/providers/agent_scripts.hpp"
#include "fakes/providers/fake_anthropic.hpp"
#include "fakes/providers/fake_gemini.hpp"
#include "fakes/providers/fake_openai.hpp"
#include "secrets/backend.hpp"
#include "secrets/keychain.hpp"
#include "secrets/memory_backend.hpp"
#include "storage/data_dir.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zorvik::ai::agent_testing {

// Records every message of a call's channel and lets a test wait for the n-th one.
class RecordingChannel final : public core::Channel {
 public:
  void send(std::string message_json) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(nlohmann::json::parse(message_json));
    changed_.notify_all();
  }
  std::vector<nlohmann::json> messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
  }
  // Blocks until `count` messages have arrived (or a minute passes, which fails the test).
  bool wait_for(std::size_t count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::minutes(1),
                             [&] { return messages_.size() >= count; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<nlohmann::json> messages_;
};

struct AgentCall {
  bool resolved = false;
  nlohmann::json value;  // the result, or the rejection
  std::shared_ptr<RecordingChannel> channel;
};

// A call in flight: its channel can be watched before its answer arrives.
class PendingAgentCall {
 public:
  PendingAgentCall(const commands::CommandRegistry& registry, const nlohmann::json& payload)
      : channel_(std::make_shared<RecordingChannel>()) {
    // The promise is shared with the answering thread, which may still be inside `set_value`
    // when this object goes away.
    auto answer = std::make_shared<std::promise<AgentCall>>();
    future_ = answer->get_future();
    commands::CommandCall call;
    call.name = "llm_agent";
    call.payload = payload;
    call.reply = commands::ReplyHandle([answer](commands::ReplyOutcome outcome, std::string text) {
      answer->set_value(
          {outcome == commands::ReplyOutcome::resolved, nlohmann::json::parse(text), nullptr});
    });
    call.open_channel = [channel = channel_](std::uint64_t) { return channel; };
    EXPECT_TRUE(commands::dispatch_command(registry, std::move(call)));
  }
  const std::shared_ptr<RecordingChannel>& channel() const { return channel_; }
  AgentCall wait() {
    AgentCall call = future_.get();
    call.channel = channel_;
    return call;
  }

 private:
  std::shared_ptr<RecordingChannel> channel_;
  std::future<AgentCall> future_;
};

class AgentCommandTest : public aicore::testing::SettingsTest {
 protected:
  void SetUp() override {
    aicore::testing::SettingsTest::SetUp();
    storage::forget_projects_root_for_testing();
    keys_ = std::make_shared<secrets::MemorySecretBackend>();
    secrets::install_secret_backend(keys_);
    register_ai_agent_commands(registry_);
    register_ai_llm_commands(registry_);
    use_brain(aicore::KeyProvider::anthropic);
    set_key("key.anthropic", "  " + anthropic_.key() + "  ");
    set_key("key.openai", openai_.key());
    set_key("key.gemini", gemini_.key());
  }

  void TearDown() override {
    secrets::install_secret_backend(nullptr);
    storage::forget_projects_root_for_testing();
    aicore::testing::SettingsTest::TearDown();
  }

  void use_brain(aicore::KeyProvider brain, aicore::AiMode mode = aicore::AiMode::custom,
                 std::map<std::string, aicore::RoleModels> role_models = {}) {
    aicore::AiConfig config;
    config.mode = mode;
    config.mode_chosen = true;
    config.brain = brain;
    config.role_models = std::move(role_models);
    write_settings(aicore::encode_ai_settings(config));
  }

  void set_key(std::string_view name, std::string_view value) {
    keys_->put(secrets::current_service(), name, value);
  }

  static nlohmann::json payload(nlohmann::json request, std::string stream_id = "agent-1") {
    return {{"request", std::move(request)},
            {"streamId", std::move(stream_id)},
            {"onEvent", "__CHANNEL__:1"}};
  }

  // A request of one user message with `text`.
  static nlohmann::json ask(std::string text) {
    return {{"messages", nlohmann::json::array({{{"role", "user"}, {"text", std::move(text)}}})}};
  }

  AgentCall call(const nlohmann::json& request, std::string stream_id = "agent-1") {
    return PendingAgentCall(registry_, payload(request, std::move(stream_id))).wait();
  }

  std::filesystem::path projects_root() const { return data_dir() / "projects"; }

  commands::CommandRegistry registry_;
  std::shared_ptr<secrets::MemorySecretBackend> keys_;
  fakes::FakeAnthropic anthropic_;
  fakes::FakeOpenAi openai_;
  fakes::FakeGemini gemini_;
  fakes::ScopedTestRouting routing_{std::vector<const fakes::FakeHttpsServer*>{
      &anthropic_.server(), &openai_.server(), &gemini_.server()}};
};

// What the front end receives: the mode event, a piece of text, a rejection.
inline const nlohmann::json kModeEvent = {{"type", "mode"}, {"streaming", true}};

inline nlohmann::json delta_event(std::string text) {
  return {{"type", "delta"}, {"text", std::move(text)}};
}

inline nlohmann::json rejection(std::string code, std::string message) {
  return {{"code", std::move(code)}, {"message", std::move(message)}};
}

}  // namespace zorvik::ai::agent_testing
