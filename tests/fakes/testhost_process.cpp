#include "fakes/testhost_process.hpp"

#include "fakes/fake_https_server.hpp"
#include "fakes/loopback_http.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <utility>

namespace zorvik::fakes {

std::expected<std::unique_ptr<TestHostProcess>, std::string> TestHostProcess::start(
    const TestHostLaunch& launch) {
  std::unique_ptr<TestHostProcess> host(new TestHostProcess());
  std::string pattern =
      (std::filesystem::temp_directory_path() / (launch.temp_prefix + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    return std::unexpected("no temporary folder");
  }
  host->root_ = pattern;

  if (launch.prepare) {
    launch.prepare(host->data_dir());
  }

  core::SubprocessOptions options;
  options.program = launch.program;
  options.args = {"--port", "0"};
  if (launch.route_to != nullptr) {
    options.args.push_back("--ca");
    options.args.push_back(launch.route_to->ca_file().string());
    for (const auto& name : launch.route_to->host_names()) {
      options.args.push_back("--route");
      options.args.push_back(name + ":443=127.0.0.1:" + std::to_string(launch.route_to->port()));
    }
  }
  if (launch.own_keyring) {
    options.args.push_back("--private-keyring");
  }
  if (launch.setup) {
    options.args.push_back("--setup");
  }
  options.args.insert(options.args.end(), launch.args.begin(), launch.args.end());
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
  options.stderr_options = core::OutputOptions::captured(kStderrLimitBytes);
  // A host run with the app's setup ends its run as the app does, which gives the analytics
  // send up to its flush deadline; a stop must not turn into SIGKILL before that.
  options.kill_grace = std::chrono::seconds(10);
  auto started = core::Subprocess::start(std::move(options));
  if (!started) {
    return std::unexpected(started.error().message());
  }
  host->process_.emplace(std::move(*started));
  // A host that ends before it listens (a bad option, a keyring that did not start) says why
  // on its standard error.
  auto listening = port->get_future();
  while (listening.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    if (host->process_->wait_for(std::chrono::milliseconds(0))) {
      host->process_->wait();
      if (listening.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) {
        return std::unexpected("the test host ended before it listened: " +
                               host->process_->wait().stderr_text);
      }
    }
  }
  host->port_ = listening.get();
  if (host->port_ <= 0) {
    return std::unexpected("the test host did not say where it listens");
  }
  return host;
}

int TestHostProcess::stop() {
  if (!process_) {
    return -1;
  }
  process_->kill_group(core::KillMode::graceful);
  return process_->wait().exit_code;
}

TestHostProcess::~TestHostProcess() {
  if (process_) {
    process_->kill_group();
    process_->wait();
  }
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

nlohmann::json TestHostProcess::invoke(const std::string& command,
                                       const nlohmann::json& args) const {
  return invoke_text(command, args.dump());
}

nlohmann::json TestHostProcess::invoke_text(const std::string& command,
                                            const std::string& body) const {
  const auto answer = post(command, body);
  return answer ? nlohmann::json::parse(*answer) : nlohmann::json(nullptr);
}

nlohmann::ordered_json TestHostProcess::invoke_ordered(const std::string& command,
                                                       const nlohmann::json& args) const {
  const auto answer = post(command, args.dump());
  return answer ? nlohmann::ordered_json::parse(*answer) : nlohmann::ordered_json(nullptr);
}

TestHostProcess::BytesAnswer TestHostProcess::invoke_bytes(const std::string& command,
                                                           const nlohmann::json& args) const {
  auto response = loopback_post(port_, "/invoke/" + command, args.dump(), "application/json",
                                std::chrono::seconds(300));
  EXPECT_TRUE(response) << command;
  if (!response) {
    return {};
  }
  EXPECT_EQ(response->status, 200) << response->body;
  if (response->content_type.starts_with("application/octet-stream")) {
    return {std::move(response->body), {}};
  }
  return {std::nullopt, std::move(response->body)};
}

std::optional<std::string> TestHostProcess::post_test(const std::string& path,
                                                      const nlohmann::json& body) const {
  auto response =
      loopback_post(port_, path, body.dump(), "application/json", std::chrono::seconds(30));
  EXPECT_TRUE(response) << path;
  if (!response) {
    return std::nullopt;
  }
  EXPECT_EQ(response->status, 200) << path << ": " << response->body;
  return std::move(response->body);
}

void TestHostProcess::pick_in_dialog(const std::string& command,
                                     const std::filesystem::path& path) const {
  const nlohmann::json picked =
      command == "open" ? nlohmann::json::array({path.string()}) : nlohmann::json(path.string());
  (void)post_test("/test/dialog", {{"command", command}, {"answer", picked}});
  const auto answer = invoke("plugin:dialog|" + command, {{"options", nlohmann::json::object()}});
  EXPECT_EQ(answer["value"], picked) << answer.dump();
}

std::optional<std::string> TestHostProcess::post(const std::string& command,
                                                 const std::string& body) const {
  auto response = loopback_post(port_, "/invoke/" + command, body, "application/json",
                                std::chrono::seconds(300));
  EXPECT_TRUE(response);
  if (!response) {
    return std::nullopt;
  }
  EXPECT_EQ(response->status, 200) << response->body;
  return std::move(response->body);
}

HostEventStream::HostEventStream(int port, std::function<bool(const Lines&)> done) : port_(port) {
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

HostEventStream::Lines HostEventStream::channel(int id) {
  Lines out;
  for (const auto& line : lines()) {
    if (line.value("channel", -1) == id) {
      out.push_back(line);
    }
  }
  return out;
}

}  // namespace zorvik::fakes
