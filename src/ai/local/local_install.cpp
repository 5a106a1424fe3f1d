/*
 * Runs one agent installer as a child process and turns its output into events and a final result
 * code. local_install_task drives the rest: it claims a process-wide flag, ends early when the
 * agent is already on the search path, builds the command, runs it and looks the agent up again,
 * and that lookup counts before the exit code. Output lines pass through clean_installer_line into
 * an InstallLog, which sends them on and keeps the first ones under a mutex. A run that ended by
 * itself, without exit code 0 and with no agent found, has its kept lines searched by
 * install_failure_message for a likely cause.
 */
#include "ai/local/local_install.hpp"

#include "ai/local/cli_output.hpp"
#include "ai/local/consoles.hpp"
#include "ai/local/local_status.hpp"
#include "ai/local/local_texts.hpp"
#include "ai/local/text_cut.hpp"
#include "ai/stream_registry.hpp"
#include "core/ascii_text.hpp"
#include "core/subprocess.hpp"
#include "core/utf8.hpp"
#include "platform/tool_path.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <mutex>

namespace zorvik::ai::local {

namespace {

constexpr std::chrono::seconds kInstallTimeLimit{900};
// Same order as the InstallMethod values, which start at 1: native is entry 0, npm entry 1. A new
// method has to take the same place in both.
constexpr std::array<std::string_view, 2> kInstallMethodIds = {"native", "npm"};
constexpr std::size_t kKeptLogLines = 400;
constexpr std::size_t kLineChars = 300;

// Claimed and cleared in local_install_task; install_running only reads it.
std::atomic<bool> g_install_running{false};

// Whether npm may write its global packages below `prefix`: the first folder that exists on the
// way to prefix/lib/node_modules must be writable.
bool prefix_writable(const std::filesystem::path& prefix) {
  std::error_code ignored;
  // Deepest folder first, because npm creates the missing ones inside the nearest that exists.
  // With /usr/local/lib present but no node_modules in it, write access to /usr/local/lib decides,
  // whatever /usr/local allows.
  for (const auto& folder : {prefix / "lib" / "node_modules", prefix / "lib", prefix}) {
    if (std::filesystem::exists(folder, ignored)) {
      return ::access(folder.c_str(), W_OK) == 0;
    }
  }
  // Not even the prefix exists: this counts as not writable, which sends the caller to
  // ~/.npm-global.
  return false;
}

// npm's global prefix as npm itself would take it: the configured one, else the folder above
// the one that holds npm.
std::filesystem::path npm_global_prefix(const std::filesystem::path& npm_path) {
  for (const char* name : {"npm_config_prefix", "NPM_CONFIG_PREFIX"}) {
    if (auto value = platform::env_nonblank(name)) {
      return *value;
    }
  }
  std::error_code ignored;
  // Follows links, so that a bin/npm link leads into the package folder. On an error the result is
  // empty and the path is used as given.
  auto real = std::filesystem::canonical(npm_path, ignored);
  if (real.empty()) {
    real = npm_path;
  }
  // …/lib/node_modules/npm/bin/npm-cli.js when npm is a link into its package.
  for (auto folder = real.parent_path(); folder.has_parent_path() && folder != folder.parent_path();
       folder = folder.parent_path()) {
    // For /usr/lib/node_modules/npm/bin/npm-cli.js the walk stops at /usr/lib/node_modules and
    // yields /usr.
    if (folder.filename() == "node_modules" && folder.parent_path().filename() == "lib") {
      return folder.parent_path().parent_path();
    }
  }
  // Starts from the path as found, not the resolved one: /opt/node/bin/npm gives /opt/node.
  return npm_path.parent_path().parent_path();
}

// A message of the installation's channel: a stage it reached, or a line of installer output.
struct InstallEvent {
  std::string_view kind;  // "stage" or "line"
  std::string_view text;

  // {kind, text}.
  static const core::record::Table& fields() {
    namespace record = core::record;
    static constexpr record::Field kFields[] = {
        record::written<&InstallEvent::kind>("kind"),
        record::written<&InstallEvent::text>("text"),
    };
    static constexpr record::Table kTable{"InstallEvent", kFields};
    return kTable;
  }
};

void send_install_event(core::Channel* channel, std::string_view kind, std::string_view text) {
  if (channel == nullptr) {
    return;
  }
  // Installer output is not always UTF-8: a stray byte is replaced, never thrown on.
  channel->send(core::record::write(InstallEvent{kind, text})
                    .dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

InstallResult result_of(bool ok, std::string code, std::string message,
                        std::optional<std::string> version = std::nullopt) {
  return InstallResult{ok, std::move(code), std::move(message), std::move(version)};
}

// Keeps the cleaned lines for the failure message and sends every one as an event.
struct InstallLog {
  // Standard output and standard error share one handler, so lines of both may arrive here.
  std::mutex mutex;
  std::vector<std::string> lines;  // guarded by mutex
  // Borrowed from the shared pointer that local_install_task holds; null is allowed and sends
  // nothing.
  core::Channel* channel = nullptr;

  void handle(std::string_view raw) {
    // Repaired before cleaning: in valid UTF-8 the byte C2 only starts a character, which the
    // cleaner's test for C2 80..C2 9F relies on.
    auto line = clean_installer_line(core::utf8_lossy(raw));
    if (!line) {
      return;
    }
    {
      // The lock covers the list alone. It is released before the event is sent, so a slow channel
      // does not hold up joined().
      std::lock_guard lock(mutex);
      if (lines.size() < kKeptLogLines) {
        lines.push_back(*line);
      }
    }
    send_install_event(channel, "line", *line);
  }

  std::string joined() {
    std::lock_guard lock(mutex);
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) {
        text.push_back('\n');
      }
      text += lines[i];
    }
    return text;
  }
};

}  // namespace

std::optional<InstallMethod> parse_install_method(std::string_view text) {
  if (text == "native") {
    return InstallMethod::native;
  }
  if (text == "npm") {
    return InstallMethod::npm;
  }
  return std::nullopt;
}

std::string_view install_method_id(InstallMethod method) {
  return method == InstallMethod::npm ? "npm" : "native";
}

core::record::Words record_words(InstallMethod) {
  return {kInstallMethodIds, 1};
}

const core::record::Table& InstallResult::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&InstallResult::ok>("ok"),
      record::written<&InstallResult::code>("code"),
      record::written<&InstallResult::message>("message"),
      record::written<&InstallResult::version>("version"),
  };
  static constexpr record::Table kTable{"InstallResult", kFields};
  return kTable;
}

const InstallFacts& install_facts(aicore::LocalTool tool) {
  static const InstallFacts kClaude{"Anthropic", "@anthropic-ai/claude-code",
                                    "https://claude.ai/install.sh", "bash"};
  static const InstallFacts kCodex{"OpenAI", "@openai/codex", "https://openai.com/codex/install.sh",
                                   "sh"};
  return tool == aicore::LocalTool::codex ? kCodex : kClaude;
}

// Only describes the command and runs nothing. args and display are built side by side, so a
// change to one needs the same change in the other.
std::optional<InstallCommand> local_cli_install_command(
    aicore::LocalTool tool, InstallMethod method,
    const std::optional<std::filesystem::path>& npm_path) {
  const auto& facts = install_facts(tool);
  InstallCommand command;
  command.shell = "Terminal";
  // Applies to both methods. It travels in env and does not show up in display.
  if (tool == aicore::LocalTool::codex) {
    command.env.emplace_back("CODEX_NON_INTERACTIVE", "1");
  }
  if (method == InstallMethod::npm) {
    if (!npm_path) {
      return std::nullopt;
    }
    command.program = npm_path->string();
    command.args = {"install", "-g"};
    command.display = "npm install -g";
    const auto home = platform::user_profile_dir();
    // The prefix is moved only when a home folder is known and npm's path is absolute, since a
    // prefix derived from a relative path would depend on the current folder. With home /home/u
    // and an unwritable global prefix, the arguments become install -g --prefix
    // /home/u/.npm-global and the package.
    if (home && npm_path->is_absolute() && !prefix_writable(npm_global_prefix(*npm_path))) {
      const std::string prefix = (*home / ".npm-global").string();
      command.args.insert(command.args.end(), {"--prefix", prefix});
      // Quoted in the shown text only, which is meant for a shell; args carries the path as one
      // element and needs no quotes.
      command.display += " --prefix " + shell_quote(prefix);
    }
    command.args.emplace_back(facts.npm_package);
    command.display += " " + std::string(facts.npm_package);
    command.uses_npm = true;
    command.needs_node = true;
    return command;
  }
  // The pipe needs a shell, hence /bin/sh -c. With -f curl passes no HTTP error page on as script
  // text, and -S still prints errors although -s hides the progress. The pipeline's exit status is
  // that of the script shell, not of curl.
  const std::string text = fmt::format("curl -fsSL {} | {}", facts.script_url, facts.script_shell);
  command.program = "/bin/sh";
  command.args = {"-c", text};
  command.display = text;
  return command;
}

// Picks one piece between carriage returns, filters it byte by byte, then trims and shortens it.
// "10%\r55%\r\x1b[32mdone\x1b[0m" becomes "done".
std::optional<std::string> clean_installer_line(std::string_view line) {
  // The last piece that is not blank: a progress display keeps only its final state.
  std::optional<std::string_view> piece;
  std::size_t start = 0;
  while (start <= line.size()) {
    // Without a further carriage return the piece runs to the end, and start then passes size()
    // and ends the loop. For "abc\r" the last piece is empty and "abc" stays chosen.
    const std::size_t end = std::min(line.find('\r', start), line.size());
    const std::string_view part = line.substr(start, end - start);
    if (!core::trim_ascii_space(part).empty()) {
      piece = part;
    }
    start = end + 1;
  }
  if (!piece) {
    return std::nullopt;
  }
  const std::string_view text = *piece;
  std::string clean;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0x1b) {
      if (i + 1 >= text.size()) {
        break;
      }
      const char kind = text[i + 1];
      if (kind == '[') {
        std::size_t j = i + 2;
        // A control sequence ends at its first byte in 0x40..0x7e. In "\x1b[1;31mred" that is the
        // m at index 6; i is set to it and the loop's own step moves on to the r. A sequence that
        // is cut short swallows the rest of the piece.
        while (j < text.size() && !(text[j] >= 0x40 && text[j] <= 0x7e)) {
          ++j;
        }
        i = j;
      } else if (kind == ']') {
        // An operating system command, such as a window title, ends with BEL or with ESC and a
        // backslash. In the second case j moves on to the backslash so that it is dropped too.
        std::size_t j = i + 2;
        while (j < text.size()) {
          if (text[j] == '\a') {
            break;
          }
          if (text[j] == 0x1b && j + 1 < text.size() && text[j + 1] == '\\') {
            ++j;
            break;
          }
          ++j;
        }
        i = j;
      } else {
        // Any other escape is taken as two bytes: ESC and the one after it.
        ++i;
      }
      continue;
    }
    if ((c < 0x20 && c != '\t') || c == 0x7f) {
      continue;
    }
    // U+0080..U+009F are C2 80..C2 9F in UTF-8.
    if (c == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      // Drops the second byte as well. C2 A0, the no-break space, lies outside the range and is
      // kept.
      ++i;
      continue;
    }
    clean.push_back(static_cast<char>(c));
  }
  const std::string trimmed(core::trim_ascii_space(clean));
  // A piece that was not blank can still end up empty, for instance when it held only a colour
  // reset.
  if (trimmed.empty()) {
    return std::nullopt;
  }
  // Repaired again because an ESC before a multi-byte character takes its lead byte away and
  // leaves stray bytes behind. The cut then counts whole characters.
  const std::string valid = core::utf8_lossy(trimmed);
  return first_chars(valid, kLineChars);
}

// The groups are tried in order and the first match wins: a log with both "EACCES" and "network"
// is explained as a permission problem. The search words are lower case, so the log is lowered
// first.
std::string install_failure_message(aicore::LocalTool tool, InstallMethod method,
                                    std::string_view log) {
  const std::string lower = core::ascii_lower(log);
  const std::string_view name = local_tool_facts(tool).display_name;
  if (contains_any(
          lower, {"eacces", "permission denied", "access is denied", "operation not permitted"})) {
    return method == InstallMethod::npm ? std::string(texts::kFailNpmPermission)
                                        : fmt::format(texts::kFailNativePermission, name);
  }
  if (contains_any(lower, {"could not resolve", "enotfound", "getaddrinfo", "network", "timed out",
                           "unable to connect", "remote name could not be resolved",
                           "failed to connect", "econnreset", "etimedout", "ssl", "tls"})) {
    return std::string(texts::kFailNetwork);
  }
  if (contains_any(lower, {"executionpolicy", "execution policy", "running scripts is disabled"})) {
    return std::string(texts::kFailScriptsDisabled);
  }
  if (method == InstallMethod::npm && contains_any(lower, {"ebadengine", "unsupported engine"})) {
    return std::string(texts::kFailOldNode);
  }
  return fmt::format(texts::kFailGeneric, name);
}

bool install_running() {
  return g_install_running.load();
}

InstallResult local_install_task(std::string install_id, aicore::LocalTool tool,
                                 InstallMethod method, std::shared_ptr<core::Channel> channel) {
  // Declared before clear_running and therefore destroyed after it.
  const StreamGuard guard = register_stream(std::move(install_id));
  bool expected = false;
  // Tests and claims in one step, so of two calls at the same moment one gets "busy". That return
  // comes before clear_running exists; otherwise the refused call would clear the flag of the
  // running one.
  if (!g_install_running.compare_exchange_strong(expected, true)) {
    return result_of(false, "busy", std::string(texts::kInstallBusy));
  }
  struct ClearRunning {
    ~ClearRunning() { g_install_running.store(false); }
  } const clear_running;

  const auto& facts = local_tool_facts(tool);
  const std::string name(facts.display_name);
  if (platform::find_tool_on_path(facts.program)) {
    return result_of(true, "already", fmt::format(texts::kAlreadyInstalled, name),
                     probe_local_tool(tool).version);
  }
  const auto npm = platform::find_tool_on_path("npm");
  if (method == InstallMethod::npm && !npm) {
    return result_of(false, "no_node", std::string(texts::kNoNode));
  }
  auto command = local_cli_install_command(tool, method, npm);
  // Already ruled out for npm above; the check keeps the dereferences of command below valid.
  if (!command) {
    return result_of(false, "no_node", std::string(texts::kNoNode));
  }
  send_install_event(channel.get(), "stage",
                     method == InstallMethod::npm
                         ? fmt::format(texts::kStageNpm, name)
                         : fmt::format(texts::kStageNative, name, install_facts(tool).vendor));
  // Sent directly and not through the log, so the command's own words cannot match a failure
  // pattern.
  send_install_event(channel.get(), "line", "> " + command->display);

  auto log = std::make_shared<InstallLog>();
  log->channel = channel.get();
  core::SubprocessOptions options;
  options.program = command->program;
  options.args = command->args;
  if (auto home = platform::user_profile_dir()) {
    options.working_folder = *home;
  }
  options.environment.unset = platform::agent_env_vars_to_clear();
  const std::filesystem::path program(command->program);
  // npm is a script that finds node through PATH, and node usually sits in the same folder, so
  // that folder is passed as the leading one.
  const auto leading = command->uses_npm ? std::optional(program.parent_path()) : std::nullopt;
  if (auto path = platform::build_tool_path_env(leading)) {
    options.environment.set.emplace_back("PATH", std::move(*path));
  }
  for (auto& pair : command->env) {
    options.environment.set.push_back(pair);
  }
  const auto on_line = [log](std::string_view line) { log->handle(line); };
  options.stdout_options = core::OutputOptions::lines(on_line);
  options.stderr_options = core::OutputOptions::lines(on_line);
  options.timeout = kInstallTimeLimit;
  options.cancel = guard.cancel()->flag();
  options.kill_grace = std::chrono::milliseconds(0);

  auto finished = core::run(std::move(options));
  if (!finished) {
    return result_of(false, "spawn",
                     fmt::format(texts::kSpawnFailed, finished.error().error.message()));
  }
  // Checked before the new lookup: a cancelled or timed-out run is reported as such even if the
  // agent has already appeared on the search path.
  if (finished->cancelled) {
    return result_of(false, "cancelled", std::string(texts::kInstallCancelled));
  }
  if (finished->timed_out) {
    return result_of(false, "timeout", std::string(texts::kInstallTimeout));
  }
  send_install_event(channel.get(), "stage", fmt::format(texts::kStageChecking, name));
  // Finding the agent outweighs the exit code: an installer that ended with an error but left a
  // program that can be found counts as "ok".
  if (platform::find_tool_on_path(facts.program)) {
    auto version = probe_local_tool(tool).version;
    auto message = version ? fmt::format(texts::kInstalledVersion, name, *version)
                           : fmt::format(texts::kInstalled, name);
    return result_of(true, "ok", std::move(message), std::move(version));
  }
  // The installer reported success, yet the program is not found, for example because it went to a
  // folder that is not searched.
  if (finished->exit_code == 0) {
    return result_of(false, "not_found_after", fmt::format(texts::kNotFoundAfter, name));
  }
  return result_of(false, "failed", install_failure_message(tool, method, log->joined()));
}

}  // namespace zorvik::ai::local
