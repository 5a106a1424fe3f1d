// End to end through the real zorvik-testhost: the secret commands reach the session's real
// Secret Service (the host inherits this process's D-Bus session), and the version is answered.
#include "core/clock.hpp"
#include "core/scoped_temp_folder.hpp"
#include "fakes/loopback_http.hpp"
#include "secrets/libsecret_backend.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

namespace zorvik::app {
namespace {

using nlohmann::json;

constexpr std::string_view kListening = "zorvik-testhost listening on http://127.0.0.1:";

// The host on a free port, with its data folders in a fresh temporary folder; SIGTERM ends it.
class RunningHost {
 public:
  RunningHost() {
    std::vector<std::string> args = {ZORVIK_TESTHOST_PATH, "--port", "0"};
    std::vector<std::string> env;
    for (char** item = environ; *item != nullptr; ++item) {
      const std::string_view entry(*item);
      if (!entry.starts_with("XDG_DATA_HOME=") && !entry.starts_with("XDG_CACHE_HOME=") &&
          !entry.starts_with("XDG_CONFIG_HOME=")) {
        env.emplace_back(entry);
      }
    }
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"}) {
      env.push_back(std::string(name) + "=" + (folder_.path() / name).string());
    }

    int fds[2];
    if (::pipe(fds) != 0)
      return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    auto argv = pointers(args);
    auto envp = pointers(env);
    if (::posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) {
      pid_ = 0;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    out_ = ::fdopen(fds[0], "r");
    char line[256] = {};
    if (out_ != nullptr && std::fgets(line, sizeof line, out_) != nullptr &&
        std::string_view(line).starts_with(kListening)) {
      port_ = std::atoi(line + kListening.size());
    }
  }
  ~RunningHost() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      int status = 0;
      ::waitpid(pid_, &status, 0);
    }
    if (out_ != nullptr)
      std::fclose(out_);
  }
  RunningHost(const RunningHost&) = delete;
  RunningHost& operator=(const RunningHost&) = delete;

  int port() const { return port_; }

  // {"ok":…,"value"|"error":…} of one command.
  json invoke(const std::string& command, const json& args = json::object()) const {
    const auto response = fakes::loopback_post(port_, "/invoke/" + command, args.dump(),
                                               "application/json", std::chrono::seconds(60));
    if (!response || response->status != 200)
      return json{{"transport", "failed"}};
    return json::parse(response->body);
  }

 private:
  static std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (auto& text : texts)
      out.push_back(text.data());
    out.push_back(nullptr);
    return out;
  }

  testing::ScopedTempFolder folder_;
  pid_t pid_ = 0;
  FILE* out_ = nullptr;
  int port_ = 0;
};

TEST(TestHostEndToEnd, SecretSetThenHasAgainstTheRealKeyring) {
  RunningHost host;
  ASSERT_GT(host.port(), 0) << "zorvik-testhost did not start";
  const std::string name = "key.e2e-" + std::to_string(::getpid()) + "-" +
                           std::to_string(core::unix_nanos_now() % 1'000'000'000);

  EXPECT_EQ(host.invoke("secret_has", {{"name", name}}), json({{"ok", true}, {"value", false}}));
  const json set = host.invoke("secret_set", {{"name", name}, {"value", "  sk-e2e-123  "}});
  ASSERT_EQ(set, json({{"ok", true}, {"value", nullptr}}))
      << "no usable Secret Service on this D-Bus session; run the tests through scripts/test.sh";
  EXPECT_EQ(host.invoke("secret_has", {{"name", name}}), json({{"ok", true}, {"value", true}}));

  // Stored trimmed, under the bundle identifier, in the keyring itself.
  auto stored = secrets::libsecret_backend()->get("com.velquorin.zorvik", name);
  ASSERT_TRUE(stored) << stored.error().text;
  EXPECT_EQ(*stored, "sk-e2e-123");

  EXPECT_EQ(host.invoke("secret_has", {{"name", "rorov.account"}}),
            json({{"ok", false}, {"error", "ชื่อของ key ไม่ถูกต้อง"}}));

  EXPECT_EQ(host.invoke("secret_delete", {{"name", name}}),
            json({{"ok", true}, {"value", nullptr}}));
  EXPECT_EQ(host.invoke("secret_has", {{"name", name}}), json({{"ok", true}, {"value", false}}));
}

TEST(TestHostEndToEnd, AppVersion) {
  RunningHost host;
  ASSERT_GT(host.port(), 0) << "zorvik-testhost did not start";
  EXPECT_EQ(host.invoke("app_version"), json({{"ok", true}, {"value", "0.1.45"}}));
}

}  // namespace
}  // namespace zorvik::app
