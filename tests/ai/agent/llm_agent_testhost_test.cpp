// `llm_agent` end to end: the real test host in its own D-Bus session with its own unlocked
// gnome-keyring, the key saved through `secret_set`, the fake Anthropic reached under its real
// host name over TLS, and the channel read back from the host's event stream.
#include "core/subprocess.hpp"
#include "fakes/providers/agent_scripts.hpp"
#include "fakes/providers/fake_anthropic.hpp"

#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <filesystem>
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
    "eval \"$(printf zorvik-agent-e2e | gnome-keyring-daemon --unlock --components=secrets "
    "2>/dev/null)\"; export GNOME_KEYRING_CONTROL; exec \"$@\"";

// Collects the lines of the host's event stream until `done` says enough.
class EventStream {
 public:
  EventStream(int port, std::function<bool(const std::vector<json>&)> done)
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
  ~EventStream() { thread_.join(); }

  void wait_ready() { ready_.get_future().get(); }
  const std::vector<json>& lines() {
    finished_.get_future().get();
    return lines_;
  }

 private:
  httplib::Client client_;
  std::promise<void> ready_;
  std::promise<void> finished_;
  std::vector<json> lines_;
  std::thread thread_;
};

class AgentThroughTestHost : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "agent-host-XXXXXX").string();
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

  fakes::FakeAnthropic anthropic_{"sk-ant-e2e-key-0123"};
  std::filesystem::path temp_;
  std::promise<int> port_;
  bool port_known_ = false;  // only the reader thread touches it
  int port_number_ = 0;
  std::optional<core::Subprocess> host_;
};

TEST_F(AgentThroughTestHost, TurnWithKeyFromTheKeyringStreamsAndReturnsToolCalls) {
  const json ok_true = {{"ok", true}, {"value", nullptr}};
  ASSERT_EQ(invoke("ai_set_mode", {{"mode", "custom"}})["ok"], true);
  ASSERT_EQ(invoke("ai_set_brain", {{"provider", "anthropic"}})["ok"], true);

  // Before any key is saved the turn is refused by name.
  const json no_key =
      invoke("llm_agent", {{"request", {{"messages", json::array({{{"text", "hi"}}})}}},
                           {"streamId", "agent-e2e-0"},
                           {"onEvent", "__CHANNEL__:3"}});
  EXPECT_EQ(no_key,
            (json{{"ok", false},
                  {"error", {{"code", "no_key"}, {"message", "ยังไม่ได้บันทึก key ของ Claude"}}}}));

  EXPECT_EQ(invoke("secret_set", {{"name", "key.anthropic"}, {"value", anthropic_.key()}}),
            ok_true);
  EXPECT_EQ(invoke("secret_has", {{"name", "key.anthropic"}})["value"], true);

  fakes::AnthropicToolTurn turn;
  turn.text_deltas = {"ตัด", "ให้"};
  turn.calls = {fakes::ScriptedToolCall{"toolu_e2e", "cut", {R"({"from":)", R"(0.5})"}}};
  anthropic_.stream({fakes::anthropic_tool_turn(turn), false});

  EventStream events(port_number_, [](const std::vector<json>& lines) {
    return !lines.empty() && lines.back().contains("end") && lines.back()["channel"] == 7;
  });
  events.wait_ready();
  const json reply =
      invoke("llm_agent",
             {{"request", {{"messages", json::array({{{"role", "user"}, {"text", "ตัดหน่อย"}}})}}},
              {"streamId", "agent-e2e-1"},
              {"onEvent", "__CHANNEL__:7"}});
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  EXPECT_EQ(reply["value"]["text"], "ตัดให้");
  EXPECT_EQ(reply["value"]["toolCalls"],
            json::array({{{"id", "toolu_e2e"}, {"name", "cut"}, {"args", {{"from", 0.5}}}}}));
  EXPECT_EQ(reply["value"]["provider"], "anthropic");
  EXPECT_EQ(reply["value"]["stopReason"], "tool_use");

  std::vector<json> channel;
  for (const auto& line : events.lines()) {
    if (line.value("channel", -1) == 7) {
      channel.push_back(line);
    }
  }
  EXPECT_EQ(
      channel,
      (std::vector<json>{
          {{"channel", 7}, {"index", 0}, {"message", {{"type", "mode"}, {"streaming", true}}}},
          {{"channel", 7}, {"index", 1}, {"message", {{"type", "delta"}, {"text", "ตัด"}}}},
          {{"channel", 7}, {"index", 2}, {"message", {{"type", "delta"}, {"text", "ให้"}}}},
          {{"channel", 7}, {"end", 2}}}));

  // The key went from the keyring to the provider, over the real host name.
  const auto sent = anthropic_.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].host, "api.anthropic.com");
  EXPECT_EQ(sent[0].header("x-api-key"), anthropic_.key());
}

}  // namespace
}  // namespace zorvik::ai
