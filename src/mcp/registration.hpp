// Registers this executable's bridge (`<executable> --mcp`, entry "Zorvik") with the two MCP
// clients it knows, so that they start it by themselves, and removes the registration:
// Claude Desktop by editing its settings file, Claude Code through its `claude` program.
//
// Where they live on Linux: Claude Desktop keeps `claude_desktop_config.json` in "Claude" below
// the configuration base folder ($XDG_CONFIG_HOME, else ~/.config: an Electron program's
// application-data folder here); Claude Code keeps `.claude.json` in $CLAUDE_CONFIG_DIR when it
// is set and not blank, else in the home folder, and `claude` is found by the local agents'
// lookup.
#pragma once

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::mcp {

inline constexpr std::string_view kEntryName = "Zorvik";

// The running executable's full path, or "zorvik" when it cannot be told.
std::string executable_path_text();

// {"command": executable, "args": ["--mcp"]}.
nlohmann::json mcp_server_entry(const std::string& executable);

// An entry of ours, from this or another copy of the executable: named "Zorvik" in any letter
// case, a `command` whose last path part is "zorvik" or "zorvik.exe" (any case), and `args`
// exactly ["--mcp"].
bool mcp_is_own_entry(std::string_view name, const nlohmann::json& value);

// Claude Desktop's settings files whose folder exists, in order.
std::vector<std::filesystem::path> desktop_config_files();

struct RegistrationOptions {
  // The executable the entries start (the running one; tests name another).
  std::string executable = executable_path_text();
  // A `claude` run that takes longer is stopped with all it started.
  std::chrono::milliseconds claude_run_limit{30'000};
};

// How many Claude Desktop files hold the entry now (0 when Claude Desktop is not installed).
// A file that already holds exactly it is not written again; a changed file's earlier text is
// kept beside it as "….json.bak".
std::expected<std::uint32_t, std::string> mcp_register_desktop(
    const RegistrationOptions& options = {});
// How many Claude Desktop files had entries of ours removed.
std::expected<std::uint32_t, std::string> mcp_unregister_desktop();

// True when Claude Code starts this executable's bridge under "Zorvik" (or a foreign "Zorvik"
// entry is kept); false when the `claude` program is not installed.
std::expected<bool, std::string> mcp_register_code(const RegistrationOptions& options = {});
// True when the server list was processed (entries of ours removed); false when the settings
// file cannot be read or the program is not installed.
std::expected<bool, std::string> mcp_unregister_code(const RegistrationOptions& options = {});

}  // namespace zorvik::mcp
