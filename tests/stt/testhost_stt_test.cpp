// Speech to text end to end through the real zorvik-testhost: a generated clip imported, then
// transcribed by the fake engine, the settings changed side by side, and the status read back.
#include "core/http.hpp"
#include "core/scoped_temp_folder.hpp"
#include "core/subprocess.hpp"
#include "media/media_fixtures.hpp"
#include "stt/stt_test_support.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <future>

namespace zorvik::stt {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kListening = "zorvik-testhost listening on http://127.0.0.1:";

class Host {
 public:
  Host(const fs::path& home, std::vector<std::pair<std::string, std::string>> environment) {
    core::SubprocessOptions options;
    options.program = ZORVIK_TESTHOST_PATH;
    options.args = {"--port", "0"};
    options.environment.set = std::move(environment);
    options.environment.set.emplace_back("XDG_DATA_HOME", (home / "data").string());
    options.environment.set.emplace_back("XDG_CACHE_HOME", (home / "cache").string());
    // No credential store: the key reads as absent at once.
    options.environment.set.emplace_back("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
    auto port = std::make_shared<std::promise<std::string>>();
    auto announced = std::make_shared<bool>(false);
    options.stdout_options = core::OutputOptions::lines([port, announced](std::string_view line) {
      if (!*announced && line.starts_with(kListening)) {
        *announced = true;
        port->set_value(std::string(line.substr(kListening.size())));
      }
    });
    auto future = port->get_future();
    auto child = core::Subprocess::start(std::move(options));
    if (!child) {
      throw std::runtime_error(child.error().message());
    }
    child_.emplace(std::move(*child));
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
      throw std::runtime_error("the test host did not announce its port");
    }
    base_ = "http://127.0.0.1:" + future.get();
    core::http::ClientSettings settings;
    settings.protocols = "http";
    settings.redirect_protocols = "http";
    settings.connect_timeout = std::chrono::seconds(10);
    client_ = *core::http::Client::create(settings);
  }
  ~Host() {
    child_->kill_group(core::KillMode::graceful);
    child_->wait();
  }

  json invoke(std::string_view command, const json& arguments) const {
    core::http::Request request;
    request.method = core::http::Method::post;
    request.url = base_ + "/invoke/" + std::string(command);
    request.body = core::http::RawBody{arguments.dump(), "application/json"};
    const auto response = client_->send(request);
    if (!response) {
      throw std::runtime_error(response.error().text);
    }
    return json::parse(response->body);
  }

 private:
  std::optional<core::Subprocess> child_;
  std::string base_;
  std::shared_ptr<const core::http::Client> client_;
};

TEST(TesthostSttTest, TranscribesAnImportedClipWithTheLocalEngineAndReportsIt) {
  const zorvik::testing::ScopedTempFolder temp;
  const auto clip = media::testing::make_clip(temp.path() / "clip.mp4",
                                              {.width = 160, .height = 90, .seconds = 3});
  const fs::path app = temp.path() / "data" / "com.velquorin.zorvik";
  const fs::path project = app / "projects" / "project";
  fs::create_directories(project);
  const testing::FakeEngine engine(temp.path() / "engine");

  // The host's catalogue: one small model, installed the way a download leaves it.
  const auto model = testing::test_model_spec();
  fs::create_directories(app / "stt" / "models");
  std::ofstream(app / "stt" / "models" / model.file_name, std::ios::binary)
      << testing::test_model_bytes();
  const fs::path catalogue = temp.path() / "catalogue.json";
  std::ofstream(catalogue) << json({{"models",
                                     {{{"id", model.id},
                                       {"fileName", model.file_name},
                                       {"sha256", model.sha256},
                                       {"sizeBytes", model.size_bytes},
                                       {"recommended", true}}}}})
                                  .dump();
  const Host host(temp.path(), {{"ZORVIK_WHISPER_DIR", (temp.path() / "engine").string()},
                                {"ZORVIK_TEST_STT_CATALOGUE", catalogue.string()}});

  const auto imported =
      host.invoke("media_import", {{"projectDir", project.string()}, {"paths", {clip.string()}}});
  ASSERT_EQ(imported["ok"], true) << imported.dump();
  const std::string hash = imported["value"][0]["media"]["hash"];

  const auto transcript = host.invoke(
      "media_transcribe", {{"projectDir", project.string()}, {"hash", hash}, {"jobId", "stt-e2e"}});
  ASSERT_EQ(transcript["ok"], true) << transcript.dump();
  EXPECT_EQ(transcript["value"]["model"], "whisper-test-model");
  EXPECT_EQ(transcript["value"]["words"][0]["text"], "สวัสดี");
  const fs::path stored = project / "media" / hash / "transcript.json";
  ASSERT_TRUE(fs::is_regular_file(stored));
  EXPECT_EQ(json::parse(testing::read_text_file(stored)), transcript["value"]);
  EXPECT_EQ(engine.runs().size(), 1u);

  // Settings changed side by side all survive.
  std::vector<std::future<json>> calls;
  for (int i = 0; i < 6; ++i) {
    calls.push_back(std::async(std::launch::async, [&, i] {
      return i % 2 == 0 ? host.invoke("stt_set_gpu", {{"enabled", false}})
                        : host.invoke("stt_set_engine", {{"engine", " Local "}});
    }));
  }
  for (auto& call : calls) {
    EXPECT_EQ(call.get()["ok"], true);
  }
  const auto settings = json::parse(testing::read_text_file(app / "stt-settings.json"));
  EXPECT_EQ(settings, json({{"engine", "whisper"}, {"model", nullptr}, {"useGpu", false}}));
  EXPECT_EQ(host.invoke("stt_set_engine", {{"engine", "cloud"}})["error"]["code"],
            "invalid_request");

  const auto status = host.invoke("stt_status", json::object());
  ASSERT_EQ(status["ok"], true) << status.dump();
  const auto& value = status["value"];
  EXPECT_EQ(value["engine"], "whisper");
  EXPECT_EQ(value["effective"], "whisper");
  EXPECT_EQ(value["binaryOk"], true);
  EXPECT_EQ(value["binarySource"], "env");
  EXPECT_EQ(value["model"], "test-model");
  EXPECT_EQ(value["whisperReady"], true);
  EXPECT_EQ(value["models"][0]["installed"], true);
  ASSERT_EQ(value["packs"].size(), 2u);
  EXPECT_FALSE(value["packs"][0]["note"].get<std::string>().empty());
  EXPECT_EQ(value["lastRun"]["engineSource"], "env");
  EXPECT_EQ(value["gpu"]["enabled"], false);

  const auto pack = host.invoke("stt_download_model", {{"id", "engine-cpu"}});
  EXPECT_EQ(pack["error"]["message"], "ชุดนี้ใช้กับเครื่องนี้ไม่ได้");
  const auto chosen = host.invoke("stt_set_model", {{"id", "test-model"}});
  EXPECT_EQ(chosen["value"]["selectedModel"], "test-model");
  EXPECT_EQ(host.invoke("stt_set_model", {{"id", "TEST-MODEL"}})["error"]["code"],
            "invalid_request");
}

}  // namespace
}  // namespace zorvik::stt
