// The AI settings commands through the real test host: the command table over loopback HTTP,
// with the data folder in a temporary folder of this test.
#include "core/subprocess.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>
#include <string>

namespace zorvik::ai {
namespace {

using nlohmann::json;

constexpr std::string_view kListening = "zorvik-testhost listening on http://127.0.0.1:";

class TestHostAiSettings : public ::testing::Test {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "ai-host-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    temp_ = pattern;

    core::SubprocessOptions options;
    options.program = ZORVIK_TESTHOST_PATH;
    options.args = {"--port", "0"};
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "HOME"}) {
      options.environment.set.emplace_back(name, (temp_ / name).string());
    }
    options.stdout_options = core::OutputOptions::lines([this](std::string_view line) {
      if (!port_known_) {
        port_known_ = true;
        port_.set_value(line.starts_with(kListening)
                            ? std::atoi(std::string(line.substr(kListening.size())).c_str())
                            : 0);
      }
    });
    auto started = core::Subprocess::start(std::move(options));
    ASSERT_TRUE(started) << started.error().message();
    host_.emplace(std::move(*started));
    const int port = port_.get_future().get();
    ASSERT_GT(port, 0);
    client_.emplace("127.0.0.1", port);
  }

  void TearDown() override {
    if (host_) {
      host_->kill_group();
      host_->wait();
    }
    std::error_code ignored;
    std::filesystem::remove_all(temp_, ignored);
  }

  // The host's answer: {"ok": true, "value": …} or {"ok": false, "error": …}.
  json invoke(const std::string& command, const json& args = json::object()) {
    const auto response = client_->Post("/invoke/" + command, args.dump(), "application/json");
    EXPECT_TRUE(response);
    if (!response) {
      return nullptr;
    }
    EXPECT_EQ(response->status, 200) << response->body;
    return json::parse(response->body);
  }

  std::string settings_text() const {
    std::ifstream in(temp_ / "XDG_DATA_HOME" / "com.velquorin.zorvik" / "ai-settings.json",
                     std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::filesystem::path temp_;
  std::promise<int> port_;
  bool port_known_ = false;  // only the reader thread touches it
  std::optional<core::Subprocess> host_;
  std::optional<httplib::Client> client_;
};

TEST_F(TestHostAiSettings, BrainChoiceIsSavedAndShownEverywhere) {
  EXPECT_EQ(invoke("ai_get_mode"), (json{{"ok", true}, {"value", "rorov"}}));
  EXPECT_EQ(invoke("ai_set_brain", {{"provider", "pexels"}}),
            (json{{"ok", false}, {"error", "pexels ไม่ใช่ผู้ให้บริการสมอง AI"}}));

  EXPECT_EQ(invoke("ai_set_brain", {{"provider", "openai"}}),
            (json{{"ok", true}, {"value", "openai"}}));
  EXPECT_EQ(settings_text(), R"({
  "version": 2,
  "mode": "rorov",
  "brain": "openai",
  "localBrain": "claude",
  "roleModels": {}
})");

  ASSERT_EQ(invoke("ai_set_mode", {{"mode", "custom"}})["ok"], true);
  const json status = invoke("ai_status");
  ASSERT_EQ(status["ok"], true) << status.dump();
  EXPECT_EQ(status["value"]["mode"], "custom");
  EXPECT_EQ(status["value"]["modeChosen"], true);
  EXPECT_EQ(status["value"]["brain"], "openai");
  EXPECT_EQ(status["value"]["providers"][1]["model"], "gpt-6.1-sol");

  const json models = invoke("ai_get_models");
  ASSERT_EQ(models["ok"], true) << models.dump();
  EXPECT_EQ(models["value"]["active"], "openai");
  EXPECT_EQ(models["value"]["sources"]["openai"]["main"], "gpt-6.1-sol");

  EXPECT_EQ(invoke("ai_set_model", {{"provider", "openai"}, {"model", "gpt-6-luna"}})["value"],
            "gpt-6-luna");
  EXPECT_EQ(invoke("ai_get_models")["value"]["sources"]["openai"]["main"], "gpt-6-luna");
  EXPECT_EQ(settings_text(), R"({
  "version": 2,
  "mode": "custom",
  "modeChosen": true,
  "brain": "openai",
  "localBrain": "claude",
  "roleModels": {
    "openai": {
      "main": "gpt-6-luna"
    }
  }
})");
}

}  // namespace
}  // namespace zorvik::ai
