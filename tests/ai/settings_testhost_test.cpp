// The AI settings commands through the real test host: the command table over loopback HTTP,
// with the data folder in a temporary folder of this test.
#include "fakes/testhost_process.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zorvik::ai {
namespace {

using nlohmann::json;

// Each test starts a host of its own, so it begins without settings saved by another test. The
// first check below, on the mode before anything is set, depends on that.
class TestHostAiSettings : public ::testing::Test {
 public:
  void SetUp() override {
    auto started = fakes::TestHostProcess::start(
        {.program = ZORVIK_TESTHOST_PATH, .temp_prefix = "ai-host", .own_keyring = false});
    ASSERT_TRUE(started) << started.error();
    host_ = std::move(*started);
  }

  json invoke(const std::string& command, const json& args = json::object()) {
    return host_->invoke(command, args);
  }

  // Reads the file anew on each call, in binary mode, so the comparisons below hold byte for byte.
  // A file that cannot be opened gives an empty string, which fails those comparisons.
  std::string settings_text() const {
    std::ifstream in(host_->data_dir() / "ai-settings.json", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

 private:
  std::unique_ptr<fakes::TestHostProcess> host_;
};

TEST_F(TestHostAiSettings, BrainChoiceIsSavedAndShownEverywhere) {
  EXPECT_EQ(invoke("ai_get_mode"), (json{{"ok", true}, {"value", "rorov"}}));
  // A known provider that is not a brain is refused. The file text checked below shows that the
  // refused name left no trace.
  EXPECT_EQ(invoke("ai_set_brain", {{"provider", "pexels"}}),
            (json{{"ok", false}, {"error", "pexels ไม่ใช่ผู้ให้บริการสมอง AI"}}));

  EXPECT_EQ(invoke("ai_set_brain", {{"provider", "openai"}}),
            (json{{"ok", true}, {"value", "openai"}}));
  // The first save writes the defaults along with the choice. "modeChosen" is absent because only
  // the brain was set, and the text ends without a line feed.
  EXPECT_EQ(settings_text(), R"({
  "version": 2,
  "mode": "rorov",
  "brain": "openai",
  "localBrain": "claude",
  "roleModels": {}
})");

  // Setting the mode is what adds "modeChosen", as the status and the last file text show.
  ASSERT_EQ(invoke("ai_set_mode", {{"mode", "custom"}})["ok"], true);
  const json status = invoke("ai_status");
  ASSERT_EQ(status["ok"], true) << status.dump();
  EXPECT_EQ(status["value"]["mode"], "custom");
  EXPECT_EQ(status["value"]["modeChosen"], true);
  EXPECT_EQ(status["value"]["brain"], "openai");
  // The entry is found by its position, so a change in the order of the providers breaks this
  // check.
  EXPECT_EQ(status["value"]["providers"][1]["model"], "gpt-6.1-sol");

  const json models = invoke("ai_get_models");
  ASSERT_EQ(models["ok"], true) << models.dump();
  EXPECT_EQ(models["value"]["active"], "openai");
  // No model has been saved yet, "roleModels" was empty above, so this name is the default for
  // openai.
  EXPECT_EQ(models["value"]["sources"]["openai"]["main"], "gpt-6.1-sol");

  // The call names no role, and the model is stored under "main".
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
