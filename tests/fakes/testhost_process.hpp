// The real `zorvik-testhost` as a child of a test: its data, cache, config and home folders in a
// fresh temporary folder, a free loopback port, and the command table reached over HTTP. The
// launch is told in the host's own options (tests/testhost/README.md): with `own_keyring` the
// host runs a private D-Bus session with its own unlocked gnome-keyring (--private-keyring), so
// secret commands use a real Secret Service without touching the user's; with `setup` it runs
// the app's own start-up and setup steps (--setup); `route_to` trusts a fake's certificate
// authority and routes its real host names to it (--ca, --route).
#pragma once

#include "core/subprocess.hpp"

#include <nlohmann/json.hpp>

#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace zorvik::fakes {

class FakeHttpsServer;

struct TestHostLaunch {
  std::string program;  // the test host binary
  std::string temp_prefix = "testhost";
  bool own_keyring = false;
  // Trusted (its certificate authority) and reached under its real host names.
  const FakeHttpsServer* route_to = nullptr;
  // Further variables of the host's environment (after the folders above).
  std::vector<std::pair<std::string, std::string>> environment = {};
  bool setup = false;
  // Further options of the host (host_options.hpp), after those above, such as "--test-points".
  std::vector<std::string> args = {};
  // Runs before the host starts, with the data folder it will use (not created yet), so a test
  // can lay out what the host finds at its start.
  std::function<void(const std::filesystem::path& data_dir)> prepare = {};
};

class TestHostProcess {
 public:
  static std::expected<std::unique_ptr<TestHostProcess>, std::string> start(
      const TestHostLaunch& launch);

  ~TestHostProcess();
  TestHostProcess(const TestHostProcess&) = delete;
  TestHostProcess& operator=(const TestHostProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return process_ ? process_->pid() : 0; }
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path data_dir() const {
    return root_ / "XDG_DATA_HOME" / "com.velquorin.zorvik";
  }

  // Stops the host as a test run does (SIGTERM, then SIGKILL after a grace period) and answers
  // its exit status; the folders stay until the object goes.
  int stop();

  // The host's answer, {"ok": true, "value": …} or {"ok": false, "error": …}; null after a
  // recorded test failure when the call did not get through.
  nlohmann::json invoke(const std::string& command,
                        const nlohmann::json& args = nlohmann::json::object()) const;

  // POSTs `body` to one of the host's test routes ("/test/pause"); its answer's text, or nothing
  // after a recorded test failure.
  std::optional<std::string> post_test(const std::string& path, const nlohmann::json& body) const;

  // What the user picks in the page's next file dialog of `command` ("save" or "open"), picked
  // now: the dialog is opened as the page opens it, so the host counts `path` as that dialog's
  // answer. The host must run with "--test-dialogs".
  void pick_in_dialog(const std::string& command, const std::filesystem::path& path) const;

  // The same with the arguments' text as given (which need not be JSON).
  nlohmann::json invoke_text(const std::string& command, const std::string& body) const;

  // A command that answers raw bytes: the bytes when it resolved so, else the envelope of its
  // rejection (or the JSON of a result that was not bytes) as text in `envelope`.
  struct BytesAnswer {
    std::optional<std::string> bytes;
    std::string envelope;
  };
  BytesAnswer invoke_bytes(const std::string& command,
                           const nlohmann::json& args = nlohmann::json::object()) const;

  // The host's answer with its keys in the order the host sent them.
  nlohmann::ordered_json invoke_ordered(
      const std::string& command, const nlohmann::json& args = nlohmann::json::object()) const;

 private:
  static constexpr std::string_view kListening = "zorvik-testhost listening on http://127.0.0.1:";
  static constexpr std::size_t kStderrLimitBytes = 64 * 1024;

  TestHostProcess() = default;

  // The answer's text; nothing after a recorded test failure when the call did not get through.
  std::optional<std::string> post(const std::string& command, const std::string& body) const;

  std::filesystem::path root_;
  std::optional<core::Subprocess> process_;
  int port_ = 0;
};

// The host's event stream, read on its own thread until `done` says enough.
class HostEventStream {
 public:
  using Lines = std::vector<nlohmann::json>;

  HostEventStream(int port, std::function<bool(const Lines&)> done);
  ~HostEventStream() { thread_.join(); }
  HostEventStream(const HostEventStream&) = delete;
  HostEventStream& operator=(const HostEventStream&) = delete;

  void wait_ready() { ready_.get_future().get(); }

  // Every line, once the stream has ended.
  const Lines& lines() {
    finished_wait_.wait();
    return lines_;
  }

  // The lines of one channel, once the stream has ended.
  Lines channel(int id);

 private:
  int port_;
  std::promise<void> ready_;
  std::promise<void> finished_;
  std::shared_future<void> finished_wait_;
  Lines lines_;
  std::thread thread_;
};

}  // namespace zorvik::fakes
