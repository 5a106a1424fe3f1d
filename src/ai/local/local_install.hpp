// Installing a local agent from inside the application: the agent's installer (the vendor's
// shell script, or a global npm package) runs as a hidden child, its stages and output lines
// stream to the front end, it is stopped after 15 minutes or on cancel, and the agent is looked
// up again afterwards. At most one in-app installation runs at a time.
#pragma once

#include "aicore/ai_settings.hpp"
#include "core/channel.hpp"
#include "core/record.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zorvik::ai::local {

enum class InstallMethod : std::uint8_t { native = 1, npm };

// Exactly "native" or "npm".
std::optional<InstallMethod> parse_install_method(std::string_view text);
std::string_view install_method_id(InstallMethod method);
core::record::Words record_words(InstallMethod);

struct InstallFacts {
  std::string_view vendor;        // "Anthropic", "OpenAI"
  std::string_view npm_package;   // "@anthropic-ai/claude-code", "@openai/codex"
  std::string_view script_url;    // the vendor's shell install script (HTTPS, fixed)
  std::string_view script_shell;  // "bash", "sh"
};
const InstallFacts& install_facts(aicore::LocalTool tool);

struct InstallCommand {
  std::string program;
  std::vector<std::string> args;
  std::vector<std::pair<std::string, std::string>> env;
  std::string display;  // the command line as the user would type it
  std::string shell;    // where to type it: "Terminal"
  bool uses_npm = false;
  bool needs_node = false;
};

// How `tool` is installed by `method`: none for npm without an npm path. npm installs into the
// user's own prefix (~/.npm-global) when the global one is not writable.
std::optional<InstallCommand> local_cli_install_command(
    aicore::LocalTool tool, InstallMethod method,
    const std::optional<std::filesystem::path>& npm_path);

// One line of installer output made fit to show: the last state of a line rewritten with
// carriage returns, without terminal escapes and control characters, trimmed, at most 300
// characters; none when nothing is left.
std::optional<std::string> clean_installer_line(std::string_view line);

// A Thai explanation of a failed installation from its output.
std::string install_failure_message(aicore::LocalTool tool, InstallMethod method,
                                    std::string_view log);

struct InstallResult {
  bool ok = false;
  std::string code;
  std::string message;
  std::optional<std::string> version;

  // {ok, code, message, version}.
  static const core::record::Table& fields();
};

// Whether an in-app installation is running now.
bool install_running();

// Blocking: the whole installation, registered under `install_id` so that its cancel command
// reaches it. Stage and line events go over `channel` (null sends nothing).
InstallResult local_install_task(std::string install_id, aicore::LocalTool tool,
                                 InstallMethod method, std::shared_ptr<core::Channel> channel);

}  // namespace zorvik::ai::local
