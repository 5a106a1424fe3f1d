// Whether each local agent is installed, where, in which version, and whether it is signed in in
// a way the application's runs will use; `ai_local_status` probes both agents at once.
#pragma once

#include "aicore/ai_settings.hpp"
#include "core/record.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zorvik::ai::local {

struct LocalToolFacts {
  std::string_view program;        // "claude", "codex"
  std::string_view display_name;   // "Claude Code", "Codex"
  std::string_view login_command;  // "claude auth login", "codex login"
  std::string_view install_url;    // the vendor's setup documentation
};
const LocalToolFacts& local_tool_facts(aicore::LocalTool tool);

struct LocalToolStatus {
  bool installed = false;
  std::optional<std::string> version;
  bool logged_in = false;
  std::optional<std::string> auth_method;
  std::optional<std::string> path;
  std::string login_command;
  std::string install_url;
  std::optional<std::string> note;

  // {installed, version, loggedIn, authMethod, path, loginCommand, installUrl, note}.
  static const core::record::Table& fields();
};

// Blocking: up to three agent commands of up to 20 seconds each. Never fails.
LocalToolStatus probe_local_tool(aicore::LocalTool tool);

// The first token that, without its leading "v"s, starts with a digit and holds a ".".
std::optional<std::string> parse_cli_version(std::string_view text);

// Claude Code's `auth status --json`: (signed in, method of at most 32 bytes), or none when the
// output is not an object with a boolean `loggedIn`.
std::optional<std::pair<bool, std::optional<std::string>>> parse_claude_auth_status(
    std::string_view text);

// Codex's `login status` output (standard output and error joined): (signed in, method).
std::pair<bool, std::optional<std::string>> parse_codex_login_status(std::string_view text);

// Who is charged, for the sign-in methods that need saying.
std::optional<std::string> login_charge_note(aicore::LocalTool tool,
                                             const std::optional<std::string>& method);

// Both agents' status: {claude, codex}.
struct LocalStatus {
  LocalToolStatus claude;
  LocalToolStatus codex;
  static const core::record::Table& fields();
};

// Both agents probed side by side.
LocalStatus local_status_task();

}  // namespace zorvik::ai::local
