// The real `zorvik-testhost` as a child of a test: its data, cache, config and home folders in a
// fresh temporary folder, a free loopback port, and the command table reached over HTTP. With
// `own_keyring` it runs in a private D-Bus session with its own unlocked gnome-keyring, so secret
// commands use a real Secret Service without touching the user's. Header-only: only test
// binaries, which link GoogleTest and the fakes, include it.
#pragma once

#include "core/subprocess.hpp"
#include "fakes/fake_https_server.hpp"
#include "fakes/loopback_http.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdlib>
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

struct TestHostLaunch {
  std::string program;  // the test host binary
  std::string temp_prefix = "testhost";
  bool own_keyring = false;
  // Trusted (its certificate authority) and reached under its real host names.
  const FakeHttpsServer* route_to = nullptr;
  // Further variables of the host's environment (after the folders above).
  std::vector<std::pair<std::string, std::string>> environment = {};
};

class TestHostProcess {
 public:
  static std::expected<std::unique_ptr<TestHostProcess>, std::string> start(
      const TestHostLaunch& launch) {
    std::unique_ptr<TestHostProcess> host(new TestHostProcess());
    std::string pattern =
        (std::filesystem::temp_directory_path() / (launch.temp_prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      return std::unexpected("no temporary folder");
    }
    host->root_ = pattern;

    core::SubprocessOptions options;
    std::vector<std::string> host_args = {launch.program, "--port", "0"};
    if (launch.route_to != nullptr) {
      host_args.push_back("--ca");
      host_args.push_back(launch.route_to->ca_file().string());
      for (const auto& name : launch.route_to->host_names()) {
        host_args.push_back("--route");
        host_args.push_back(name + ":443=127.0.0.1:" + std::to_string(launch.route_to->port()));
      }
    }
    if (launch.own_keyring) {
      const auto runtime = host->root_ / "runtime";
      std::filesystem::create_directories(runtime);
      ::chmod(runtime.c_str(), 0700);
      options.program = "dbus-run-session";
      options.args = {"--", "sh", "-c", kWithKeyring, "with-keyring"};
      options.args.insert(options.args.end(), host_args.begin(), host_args.end());
      options.environment.set.emplace_back("XDG_RUNTIME_DIR", runtime.string());
      options.environment.unset = {"DBUS_SESSION_BUS_ADDRESS", "GNOME_KEYRING_CONTROL"};
    } else {
      options.program = host_args.front();
      options.args.assign(host_args.begin() + 1, host_args.end());
    }
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "HOME"}) {
      options.environment.set.emplace_back(name, (host->root_ / name).string());
    }
    options.environment.set.insert(options.environment.set.end(), launch.environment.begin(),
                                   launch.environment.end());
    // The host's first line names its port; only the reader thread looks at the lines.
    auto port = std::make_shared<std::promise<int>>();
    options.stdout_options =
        core::OutputOptions::lines([port, known = false](std::string_view line) mutable {
          if (!known) {
            known = true;
            port->set_value(line.starts_with(kListening)
                                ? std::atoi(std::string(line.substr(kListening.size())).c_str())
                                : 0);
          }
        });
    auto started = core::Subprocess::start(std::move(options));
    if (!started) {
      return std::unexpected(started.error().message());
    }
    host->process_.emplace(std::move(*started));
    host->port_ = port->get_future().get();
    if (host->port_ <= 0) {
      return std::unexpected("the test host did not say where it listens");
    }
    return host;
  }

  ~TestHostProcess() {
    if (process_) {
      process_->kill_group();
      process_->wait();
    }
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  TestHostProcess(const TestHostProcess&) = delete;
  TestHostProcess& operator=(const TestHostProcess&) = delete;

  int port() const { return port_; }
  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path data_dir() const {
    return root_ / "XDG_DATA_HOME" / "com.velquorin.zorvik";
  }

  // The host's answer, {"ok": true, "value": …} or {"ok": false, "error": …}; null after a
  // recorded test failure when the call did not get through.
  nlohmann::json invoke(const std::string& command,
                        const nlohmann::json& args = nlohmann::json::object()) const {
    return invoke_text(command, args.dump());
  }

  // The same with the arguments' text as given (which need not be JSON).
  nlohmann::json invoke_text(const std::string& command, const std::string& body) const {
    const auto answer = post(command, body);
    return answer ? nlohmann::json::parse(*answer) : nlohmann::json(nullptr);
  }

  // The host's answer with its keys in the order the host sent them.
  nlohmann::ordered_json invoke_ordered(
      const std::string& command, const nlohmann::json& args = nlohmann::json::object()) const {
    const auto answer = post(command, args.dump());
    return answer ? nlohmann::ordered_json::parse(*answer) : nlohmann::ordered_json(nullptr);
  }

 private:
  static constexpr std::string_view kListening = "zorvik-testhost listening on http://127.0.0.1:";
  // Starts a keyring on the private session bus, then becomes the program named by the
  // arguments. The keyring lives in the test's own HOME, so a fixed password is fine.
  static constexpr const char* kWithKeyring =
      "eval \"$(printf zorvik-e2e | gnome-keyring-daemon --unlock --components=secrets "
      "2>/dev/null)\"; export GNOME_KEYRING_CONTROL; exec \"$@\"";

  TestHostProcess() = default;

  // The answer's text; nothing after a recorded test failure when the call did not get through.
  std::optional<std::string> post(const std::string& command, const std::string& body) const {
    auto response = loopback_post(port_, "/invoke/" + command, body, "application/json",
                                  std::chrono::seconds(300));
    EXPECT_TRUE(response);
    if (!response) {
      return std::nullopt;
    }
    EXPECT_EQ(response->status, 200) << response->body;
    return std::move(response->body);
  }

  std::filesystem::path root_;
  std::optional<core::Subprocess> process_;
  int port_ = 0;
};

// The host's event stream, read on its own thread until `done` says enough.
class HostEventStream {
 public:
  using Lines = std::vector<nlohmann::json>;

  HostEventStream(int port, std::function<bool(const Lines&)> done) : port_(port) {
    finished_wait_ = finished_.get_future().share();
    thread_ = std::thread([this, done = std::move(done)] {
      std::string buffer;
      loopback_stream(
          port_, "/events",
          [&](const char* data, std::size_t size) {
            buffer.append(data, size);
            for (auto end = buffer.find("\n\n"); end != std::string::npos;
                 end = buffer.find("\n\n")) {
              const std::string frame = buffer.substr(0, end);
              buffer.erase(0, end + 2);
              if (frame == ": listening") {
                ready_.set_value();
              } else if (frame.starts_with("data: ")) {
                lines_.push_back(nlohmann::json::parse(frame.substr(6)));
              }
            }
            return !done(lines_);
          },
          std::chrono::seconds(300));
      finished_.set_value();
    });
  }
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
  Lines channel(int id) {
    Lines out;
    for (const auto& line : lines()) {
      if (line.value("channel", -1) == id) {
        out.push_back(line);
      }
    }
    return out;
  }

 private:
  int port_;
  std::promise<void> ready_;
  std::promise<void> finished_;
  std::shared_future<void> finished_wait_;
  Lines lines_;
  std::thread thread_;
};

}  // namespace zorvik::fakes
