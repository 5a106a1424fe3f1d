// The store through the real test host: the command table over loopback HTTP, with the data
// folder in a temporary folder of this test.
#include "core/subprocess.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

namespace zorvik::store {
namespace {

constexpr std::string_view kListening = "zorvik-testhost listening on http://127.0.0.1:";

class TestHostStore : public ::testing::Test {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "store-host-XXXXXX").string();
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

  nlohmann::json invoke(const std::string& command, const nlohmann::json& args) {
    const auto response = client_->Post("/invoke/" + command, args.dump(), "application/json");
    EXPECT_TRUE(response);
    if (!response) {
      return nullptr;
    }
    EXPECT_EQ(response->status, 200) << response->body;
    return nlohmann::json::parse(response->body);
  }

  std::filesystem::path data_dir() const {
    return temp_ / "XDG_DATA_HOME" / "com.velquorin.zorvik";
  }

 private:
  std::filesystem::path temp_;
  std::promise<int> port_;
  bool port_known_ = false;  // only the reader thread touches it
  std::optional<core::Subprocess> host_;
  std::optional<httplib::Client> client_;
};

TEST_F(TestHostStore, WrittenProjectIsListedAndStoredInItsEnvelope) {
  const auto saved =
      invoke("store_write_project",
             {{"id", "trip"}, {"schemaVersion", 3}, {"data", {{"b", 1}, {"a", "ไทย"}}}});
  ASSERT_EQ(saved["ok"], true) << saved.dump();
  const auto project_dir = data_dir() / "projects" / "trip";
  EXPECT_EQ(saved["value"]["id"], "trip");
  EXPECT_EQ(saved["value"]["dir"], project_dir.string());
  const auto saved_at = saved["value"]["savedAt"];

  const auto listed = invoke("store_list_projects", nlohmann::json::object());
  ASSERT_EQ(listed["ok"], true) << listed.dump();
  EXPECT_EQ(listed["value"]["errors"], nlohmann::json::array());
  ASSERT_EQ(listed["value"]["projects"].size(), 1u);
  const auto& entry = listed["value"]["projects"][0];
  EXPECT_EQ(entry["id"], "trip");
  EXPECT_EQ(entry["schemaVersion"], 3);
  EXPECT_EQ(entry["savedAt"], saved_at);
  EXPECT_EQ(entry["data"], nlohmann::json::parse(R"({"a": "ไทย", "b": 1})"));

  std::ifstream file(project_dir / "project.json", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text,
            "{\n  \"schemaVersion\": 3,\n  \"envelopeVersion\": 1,\n  \"kind\": \"project\",\n"
            "  \"savedAt\": " +
                saved_at.dump() + ",\n  \"data\": {\n    \"a\": \"ไทย\",\n    \"b\": 1\n  }\n}");
  EXPECT_TRUE(std::filesystem::is_directory(project_dir / "media"));

  const auto bad =
      invoke("store_write_project", {{"id", "a b"}, {"schemaVersion", 1}, {"data", 1}});
  EXPECT_EQ(bad, nlohmann::json::parse(R"({"ok": false, "error": "รหัสโปรเจกต์ไม่ถูกต้อง: a b"})"));
  const auto negative =
      invoke("store_write_project", {{"id", "trip"}, {"schemaVersion", -1}, {"data", 1}});
  EXPECT_EQ(negative["ok"], false);
  EXPECT_TRUE(negative["error"].get<std::string>().starts_with(
      "invalid args `schemaVersion` for command `store_write_project`: "));
}

}  // namespace
}  // namespace zorvik::store
