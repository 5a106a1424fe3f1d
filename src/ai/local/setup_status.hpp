// Everything the setup wizard shows for one agent in one reply: the agent's status, Node.js and
// npm, the ways to install it with the command to type by hand, the sign-in command, whether an
// in-app installation runs, and the outcome of the last console installation (its exit code, a
// Thai hint when it failed, and the tail of its log).
#pragma once

#include "ai/local/local_install.hpp"
#include "ai/local/local_status.hpp"
#include "aicore/ai_settings.hpp"
#include "core/record.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::ai::local {

inline constexpr std::string_view kNodeDownloadUrl = "https://nodejs.org/en/download";

struct NodeInfo {
  bool found = false;
  std::optional<std::string> version;
  bool ok = false;  // major version 18 or later
  bool npm_found = false;

  // {found, version, ok, npmFound}.
  static const core::record::Table& fields();
};

// Blocking: `node --version` (up to 20 seconds) when node is found.
NodeInfo probe_node();

// Whether a `node --version` answer is version 18 or later.
bool node_version_ok(const std::optional<std::string>& version);

// The console installation's files in `folder`: "install-<program>.exit" and ".log".
std::filesystem::path install_exit_file(const std::filesystem::path& folder,
                                        aicore::LocalTool tool);
std::filesystem::path install_log_file(const std::filesystem::path& folder, aicore::LocalTool tool);

// The last 40 meaningful lines of an installation log (UTF-16LE with its byte order mark, or
// UTF-8), cleaned, without transcript headers and rules, `home` shown as "~".
std::string install_log_tail(std::string_view bytes, const std::optional<std::string>& home);

// One way to install the agent, with the command to type by hand.
struct InstallMethodInfo {
  InstallMethod method = InstallMethod::native;
  std::string manual;  // the command line as the user would type it
  std::string shell;   // where to type it: "Terminal"
  bool needs_node = false;

  // {method, manual, shell, needsNode}.
  static const core::record::Table& fields();
};

// The wizard's whole reply for one agent.
struct LocalSetupStatus {
  aicore::LocalTool tool = aicore::LocalTool::claude;
  LocalToolStatus status;
  NodeInfo node;
  std::vector<InstallMethodInfo> methods;
  std::string login_command;
  bool installing = false;  // an in-app installation runs now
  // The last console installation: its exit code, a Thai hint when it failed, its log's tail.
  std::optional<std::int32_t> install_exit;
  std::optional<std::string> install_hint;
  std::optional<std::string> install_log_tail;

  // {tool, os, status, node, methods, loginCommand, installing, nodeDownloadUrl, installExit,
  // installHint, installLogTail}.
  static const core::record::Table& fields();
};

// Blocking: the wizard's whole reply for `tool`.
LocalSetupStatus local_setup_status_task(aicore::LocalTool tool);

}  // namespace zorvik::ai::local
