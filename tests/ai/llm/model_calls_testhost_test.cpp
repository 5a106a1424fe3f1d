// llm_complete and llm_stream end to end: the real test host in its own D-Bus session with its own
// unlocked gnome-keyring, the key saved through the host's `secret_set`, the fake Anthropic
// reached under its real host name over TLS, and the channel read back from the host's event
// stream.
#include "core/subprocess.hpp"
#include "fakes/providers/fake_anthropic.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zorvik::ai {
namespace {

using nlohmann::json;

constexpr std::string_view kListening = "zorvik-testhost listening on http://127.0.0.1:";

// Starts a keyring on the private session bus, then becomes the program named by the arguments.
// The keyring lives in the test's own HOME, so a fixed password is fine.
constexpr const char* kWithKeyring =
    "eval \"$(printf zorvik-llm-e2e | gnome-keyring-daemon --unlock --components=secrets "
    "2>/dev/null)\"; export GNOME_KEYRING_CONTROL; exec \"$@\"";

// The host's event stream, read on its own thread until `done` says enough.
class HostEvents {
 public:
  HostEvents(int port, std::function<bool(const std::vector<json>&)> done)
      : client_("127.0.0.1", port) {
    client_.set_read_timeout(300, 0);
    thread_ = std::thread([this, done = std::move(done)] {
      std::string buffer;
      client_.Get("/events", [&](const char* data, std::size_t size) {
        buffer.append(data, size);
        for (auto end = buffer.find("\n\n"); end != std::string::npos; end = buffer.find("\n\n")) {
          const std::string frame = buffer.substr(0, end);
          buffer.erase(0, end + 2);
          if (frame == ": listening") {
            ready_.set_value();
          } else if (frame.starts_with("data: ")) {
            lines_.push_back(json::parse(frame.substr(6)));
          }
        }
        return !done(lines_);
      });
      finished_.set_value();
    });
  }
  ~HostEvents() { thread_.join(); }

  void wait_ready() { ready_.get_future().get(); }
  // The lines of one channel, once the stream has ended.
  std::vector<json> channel(int id) {
    finished_.get_future().get();
    std::vector<json> out;
    for (const auto& line : lines_) {
      if (line.value("channel", -1) == id) {
        out.push_back(line);
      }
    }
    return out;
  }

 private:
  httplib::Client client_;
  std::promise<void> ready_;
  std::promise<void> finished_;
  std::vector<json> lines_;
  std::thread thread_;
};

class ModelCallsThroughTestHost : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "llm-host-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    temp_ = pattern;
    std::filesystem::create_directories(temp_ / "runtime");
    ::chmod((temp_ / "runtime").c_str(), 0700);

    core::SubprocessOptions options;
    options.program = "dbus-run-session";
    options.args = {"--",           "sh",
                    "-c",           kWithKeyring,
                    "with-keyring", ZORVIK_TESTHOST_PATH,
                    "--port",       "0",
                    "--ca",         anthropic_.server().ca_file().string()};
    for (const auto& host : anthropic_.server().host_names()) {
      options.args.push_back("--route");
      options.args.push_back(host + ":443=127.0.0.1:" + std::to_string(anthropic_.server().port()));
    }
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "HOME"}) {
      options.environment.set.emplace_back(name, (temp_ / name).string());
    }
    options.environment.set.emplace_back("XDG_RUNTIME_DIR", (temp_ / "runtime").string());
    options.environment.unset = {"DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL"};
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
    port_number_ = port_.get_future().get();
    ASSERT_GT(port_number_, 0);
  }

  void TearDown() override {
    if (host_) {
      host_->kill_group();
      host_->wait();
    }
    std::error_code ignored;
    std::filesystem::remove_all(temp_, ignored);
  }

  json invoke(const std::string& command, const json& args) {
    httplib::Client client("127.0.0.1", port_number_);
    client.set_read_timeout(300, 0);
    const auto response = client.Post("/invoke/" + command, args.dump(), "application/json");
    EXPECT_TRUE(response);
    if (!response) {
      return nullptr;
    }
    return json::parse(response->body);
  }

  fakes::FakeAnthropic anthropic_{"sk-ant-llm-e2e-4567"};
  std::filesystem::path temp_;
  std::promise<int> port_;
  bool port_known_ = false;  // only the reader thread touches it
  int port_number_ = 0;
  std::optional<core::Subprocess> host_;
};

json message(int channel, int index, json body) {
  return json{{"channel", channel}, {"index", index}, {"message", std::move(body)}};
}

TEST_F(ModelCallsThroughTestHost, CompleteAndStreamWithTheKeyFromTheKeyring) {
  ASSERT_EQ(invoke("ai_set_mode", {{"mode", "custom"}})["ok"], true);
  ASSERT_EQ(invoke("ai_set_brain", {{"provider", "anthropic"}})["ok"], true);
  const json request = {{"system", "ตอบสั้นๆ"},
                        {"messages", json::array({{{"role", "user"}, {"content", "สวัสดี"}}})}};

  EXPECT_EQ(invoke("llm_complete", {{"request", request}}),
            (json{{"ok", false},
                  {"error", {{"code", "no_key"}, {"message", "ยังไม่ได้บันทึก key ของ Claude"}}}}));
  EXPECT_EQ(invoke("ai_test_key", {{"provider", "anthropic"}})["value"]["code"], "no_key");
  ASSERT_EQ(invoke("secret_set", {{"name", "key.anthropic"}, {"value", anthropic_.key()}})["ok"],
            true);
  EXPECT_EQ(
      invoke("ai_test_key", {{"provider", "anthropic"}}),
      (json{{"ok", true},
            {"value", {{"ok", true}, {"code", "ok"}, {"message", "key ของ Claude ใช้งานได้"}}}}));

  const json expected_result = {{"text", "สวัสดีครับ"},
                                {"provider", "anthropic"},
                                {"model", fakes::FakeAnthropic::kDefaultModel},
                                {"inputTokens", 25},
                                {"outputTokens", 12},
                                {"stopReason", "end_turn"},
                                {"truncated", false},
                                {"chargedMc", nullptr},
                                {"budgetLeftMc", nullptr}};
  const json complete = invoke("llm_complete", {{"request", request}});
  ASSERT_EQ(complete["ok"], true) << complete.dump();
  EXPECT_EQ(complete["value"], expected_result);

  HostEvents events(port_number_, [](const std::vector<json>& lines) {
    return !lines.empty() && lines.back().contains("end") && lines.back()["channel"] == 4;
  });
  events.wait_ready();
  const json streamed =
      invoke("llm_stream",
             {{"request", request}, {"streamId", "llm-e2e-1"}, {"onEvent", "__CHANNEL__:4"}});
  ASSERT_EQ(streamed["ok"], true) << streamed.dump();
  EXPECT_EQ(streamed["value"], expected_result);
  EXPECT_EQ(events.channel(4),
            (std::vector<json>{message(4, 0, {{"type", "mode"}, {"streaming", true}}),
                               message(4, 1, {{"type", "delta"}, {"text", "สวัสดี"}}),
                               message(4, 2, {{"type", "delta"}, {"text", "ครับ"}}),
                               json{{"channel", 4}, {"end", 2}}}));

  // Once answered, the stream is gone from the registry.
  EXPECT_EQ(invoke("llm_stream_cancel", {{"streamId", "llm-e2e-1"}}),
            (json{{"ok", true}, {"value", false}}));

  // What went out: the key from the keyring, under the real host name, and the bodies.
  const auto sent = anthropic_.requests();
  ASSERT_EQ(sent.size(), 3u);  // the key test, the one-shot call, the stream
  for (const auto& request_sent : sent) {
    EXPECT_EQ(request_sent.host, "api.anthropic.com");
    EXPECT_EQ(request_sent.header("x-api-key"), anthropic_.key());
  }
  EXPECT_FALSE(json::parse(sent[1].body).contains("stream"));
  EXPECT_EQ(json::parse(sent[2].body)["stream"], true);
  EXPECT_EQ(json::parse(sent[2].body)["system"], "ตอบสั้นๆ");

  // A request the reader refuses never reaches the body.
  EXPECT_EQ(invoke("llm_complete", {{"request", {{"messages", "x"}}}}),
            (json{{"ok", false},
                  {"error",
                   "invalid args `request` for command `llm_complete`: messages: "
                   "invalid type: string \"x\", expected a sequence"}}));
}

}  // namespace
}  // namespace zorvik::ai
