// What the local-agent tests share: a fresh data folder and home, a temporary folder of their
// own (TMPDIR), and a folder of fake programs first on PATH. Each fake is a shell script that
// records its arguments (one record per call) and its environment (of the last call) before it
// runs the test's body.
#pragma once

#include "aicore/settings_test_env.hpp"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::ai::local::testing {

// Whether the process has ended (gone, or a zombie), waiting for it at most `limit`.
inline bool ends_within(pid_t pid, std::chrono::milliseconds limit) {
  const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0) {
    return errno == ESRCH;
  }
  pollfd entry{fd, POLLIN, 0};
  const int ready = ::poll(&entry, 1, static_cast<int>(limit.count()));
  ::close(fd);
  return ready == 1;
}

// How long a test waits for something that must happen soon before it fails: only a bound for a
// fault, never a measure of speed.
inline constexpr std::chrono::minutes kPatience{1};

// Whether `path` is gone, or goes within `limit`: the wait wakes on every removal in its folder.
inline bool gone_within(const std::filesystem::path& path, std::chrono::milliseconds limit) {
  const int fd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  if (fd < 0) {
    return false;
  }
  // Watched before the first look, so a removal between the two is not missed.
  const bool watched = ::inotify_add_watch(fd, path.parent_path().c_str(),
                                           IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF) >= 0;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool gone = false;
  while (true) {
    std::error_code error;
    if (!std::filesystem::exists(path, error) && !error) {
      gone = true;
      break;
    }
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (!watched || left.count() <= 0) {
      break;
    }
    pollfd entry{fd, POLLIN, 0};
    if (::poll(&entry, 1, static_cast<int>(left.count())) > 0) {
      char events[4096];
      while (::read(fd, events, sizeof events) > 0) {
      }
    }
  }
  ::close(fd);
  return gone;
}

class LocalAgentTest : public aicore::testing::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    bin_ = temp() / "bin";
    records_ = temp() / "records";
    tmp_ = temp() / "tmp";
    for (const auto& folder : {bin_, records_, tmp_, temp() / "home"}) {
      std::filesystem::create_directories(folder);
    }
    saved_path_ = read_env("PATH");
    saved_tmpdir_ = read_env("TMPDIR");
    ::setenv("PATH", (bin_.string() + ":/usr/bin:/bin").c_str(), 1);
    ::setenv("TMPDIR", tmp_.c_str(), 1);
  }

  void TearDown() override {
    restore("PATH", saved_path_);
    restore("TMPDIR", saved_tmpdir_);
    SettingsTest::TearDown();
  }

  // bin/<name>: records the call, then runs `body` (shell) with `$rec` naming its record files.
  void fake(const std::string& name, std::string_view body) const {
    const auto rec = (records_ / name).string();
    std::string script = "#!/bin/sh\nrec='" + rec + "'\n";
    script +=
        "{ for a in \"$@\"; do printf '%s\\037' \"$a\"; done; printf '\\036'; } >> \"$rec.argv\"\n";
    script += "env > \"$rec.env\"\npwd > \"$rec.cwd\"\n";
    script += body;
    script += "\n";
    const auto file = bin_ / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc) << script;
    ::chmod(file.c_str(), 0755);
  }

  // The arguments of every call of the fake, in order.
  std::vector<std::vector<std::string>> calls(const std::string& name) const {
    std::vector<std::vector<std::string>> all;
    const std::string text = read(records_ / (name + ".argv"));
    std::vector<std::string> current;
    std::string arg;
    for (const char c : text) {
      if (c == '\037') {
        current.push_back(arg);
        arg.clear();
      } else if (c == '\036') {
        all.push_back(current);
        current.clear();
      } else {
        arg.push_back(c);
      }
    }
    return all;
  }

  // The environment of the fake's last call, one "NAME=value" per line.
  std::vector<std::string> environment(const std::string& name) const {
    std::vector<std::string> lines;
    const std::string text = read(records_ / (name + ".env"));
    std::size_t start = 0;
    while (start < text.size()) {
      const auto end = std::min(text.find('\n', start), text.size());
      lines.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return lines;
  }

  std::optional<std::string> env_value(const std::string& name, std::string_view variable) const {
    const std::string prefix = std::string(variable) + "=";
    for (const auto& line : environment(name)) {
      if (line.starts_with(prefix)) {
        return line.substr(prefix.size());
      }
    }
    return std::nullopt;
  }

  static std::string read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  const std::filesystem::path& bin() const { return bin_; }
  const std::filesystem::path& records() const { return records_; }
  const std::filesystem::path& tmp() const { return tmp_; }
  std::filesystem::path home() const { return temp() / "home"; }
  std::filesystem::path scratch() const { return tmp_ / "zorvik-local-ai"; }

 private:
  static std::optional<std::string> read_env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }

  std::filesystem::path bin_;
  std::filesystem::path records_;
  std::filesystem::path tmp_;
  std::optional<std::string> saved_path_;
  std::optional<std::string> saved_tmpdir_;
};

// Fake Claude Code: its version, a signed-in status, and a reply ("  พร้อม\n") as one result
// object, or as stream events with two text deltas when asked for stream-json. The prompt is
// kept in "$rec.stdin".
inline constexpr std::string_view kClaudeBody = R"SH(
case "$1" in --version) echo "2.1.302 (Claude Code)"; exit 0;; esac
case "$*" in *"auth status"*) echo '{"loggedIn":true,"authMethod":"claude.ai"}'; exit 0;; esac
cat > "$rec.stdin"
case "$*" in
*stream-json*)
  echo '{"type":"system","subtype":"init"}'
  echo '{"type":"stream_event","event":{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"พร้"}}}'
  echo '{"type":"stream_event","event":{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"อม"}}}'
  echo '{"type":"result","subtype":"success","is_error":false,"result":"พร้อม","stop_reason":"end_turn","modelUsage":{"claude-haiku-5-5":{}},"usage":{"input_tokens":12,"output_tokens":3}}'
  ;;
*)
  printf '{"type":"result","subtype":"success","is_error":false,\n"result":"  พร้อม\\n","stop_reason":"end_turn",\n"modelUsage":{"claude-haiku-5-5":{}},"usage":{"input_tokens":12,"output_tokens":3}}\n'
  ;;
esac
)SH";

// Fake Codex: its version, a ChatGPT sign-in, and JSON event lines with one agent message.
inline constexpr std::string_view kCodexBody = R"SH(
case "$1" in --version) echo "codex-cli 0.156.1"; exit 0;; esac
case "$*" in "login status") echo "Logged in using ChatGPT" >&2; exit 0;; esac
cat > "$rec.stdin"
echo '{"type":"thread.started","thread_id":"t1"}'
echo '{"type":"item.completed","item":{"id":"i1","type":"agent_message","text":"พร้อม"}}'
echo '{"type":"turn.completed","usage":{"input_tokens":20,"cached_input_tokens":0,"output_tokens":2}}'
)SH";

}  // namespace zorvik::ai::local::testing
