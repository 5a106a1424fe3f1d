/*
 * Adds and removes the entry that makes an assistant start this executable with `--mcp`, by two
 * routes that share one test of ownership, mcp_is_own_entry. For the desktop client the settings
 * file is read, changed as JSON in memory and replaced, with the earlier text kept beside it. For
 * the command-line client the file is only read and changes go through runs of its `claude`
 * program, after which registration reads the file again to confirm the result. Errors come back
 * as finished messages for the user, and the first one ends the operation.
 */
#include "mcp/registration.hpp"

#include "core/app_error.hpp"
#include "core/ascii_text.hpp"
#include "core/atomic_file.hpp"
#include "core/current_executable.hpp"
#include "core/data_folder.hpp"
#include "core/json.hpp"
#include "core/read_file.hpp"
#include "mcp/mcp_texts.hpp"
#include "platform/cli_process.hpp"
#include "platform/tool_path.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <system_error>

namespace zorvik::mcp {
namespace {

constexpr std::string_view kMcpSwitch = "--mcp";

// The assistants' own settings files, in the user's home: they may well be links (kept in a
// folder of the user's settings), which are followed; a pipe in their place answers at once.
std::expected<std::string, std::error_code> read_assistant_settings(
    const std::filesystem::path& file) {
  constexpr std::uint64_t kMaxAssistantSettingsBytes = 64ull * 1024 * 1024;
  return core::read_file(file, kMaxAssistantSettingsBytes, core::LastLink::follow);
}

// The settings file's mode, kept when it is rewritten: another server's entry may hold a secret.
unsigned file_mode(const std::filesystem::path& path) {
  // stat follows links, so the mode is that of the file linked to; 0100644 masked with 0777 gives
  // 0644. When stat fails, as for a file not there yet, the new one is for its owner alone.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0600;
}

// Turns "claude_desktop_config.json" into "claude_desktop_config.json.bak": only the last
// extension is replaced, and the path is taken by value so that the caller's stays as it was.
std::filesystem::path backup_path(std::filesystem::path file) {
  return file.replace_extension("json.bak");
}

std::expected<void, std::string> write_settings(const std::filesystem::path& file,
                                                std::string_view text, unsigned mode) {
  if (auto written = core::write_file_replace(file, text, mode); !written) {
    return std::unexpected(std::string(texts::kDesktopWriteFailed) + written.error().os_text());
  }
  return {};
}

// Removes our entries whose name is not exactly `keep` (all of them when `keep` is empty);
// answers how many went.
std::size_t remove_own_entries(nlohmann::json& servers, std::string_view keep) {
  // Names are gathered first because erasing a key while items() is being walked would invalidate
  // the iterator in use.
  std::vector<std::string> names;
  for (const auto& [name, value] : servers.items()) {
    if (name != keep && mcp_is_own_entry(name, value)) {
      names.push_back(name);
    }
  }
  for (const auto& name : names) {
    servers.erase(name);
  }
  return names.size();
}

struct ClaudeCode {
  std::filesystem::path config_file;
  std::optional<std::filesystem::path> config_dir_from_env;
  std::optional<std::filesystem::path> program;
};

// When neither the variable nor the home folder gives a place, `config_file` stays empty;
// code_servers then answers nothing and run_claude starts in "/".
ClaudeCode find_claude_code() {
  ClaudeCode code;
  if (auto dir = platform::env_nonblank("CLAUDE_CONFIG_DIR")) {
    code.config_dir_from_env = std::filesystem::path(*dir);
    code.config_file = *code.config_dir_from_env / ".claude.json";
  } else if (auto home = platform::user_profile_dir()) {
    code.config_file = *home / ".claude.json";
  }
  code.program = platform::find_tool_on_path("claude");
  return code;
}

// The settings file's top-level `mcpServers`, when the file reads and it is an object.
std::optional<nlohmann::json> code_servers(const ClaudeCode& code) {
  if (code.config_file.empty()) {
    return std::nullopt;
  }
  const auto text = read_assistant_settings(code.config_file);
  if (!text) {
    return std::nullopt;
  }
  const auto json = core::parse_json(*text);
  // Text that is not a JSON object counts as a file with no servers, the same as a missing or
  // misshapen `mcpServers`. Only an unknown path or a failed read gives nullopt, and
  // mcp_unregister_code relies on that difference to answer false.
  if (!json || !json->is_object()) {
    return nlohmann::json::object();
  }
  const auto servers = json->find("mcpServers");
  return servers != json->end() && servers->is_object() ? *servers : nlohmann::json::object();
}

struct ClaudeRun {
  bool succeeded = false;
  std::string output;  // standard output, then standard error
};

// Needs `code.program` to be set, as it is dereferenced here; the public functions return earlier
// when it is not. A run that started and finished in time gives a value even when the program
// reported failure, so callers must look at `succeeded`.
std::expected<ClaudeRun, std::string> run_claude(const ClaudeCode& code,
                                                 std::vector<std::string> args,
                                                 const RegistrationOptions& options) {
  platform::CliRunInput input;
  input.executable = *code.program;
  input.args = std::move(args);
  // The settings folder when it exists; a folder that does not would stop the start.
  std::error_code error;
  const auto folder = code.config_file.parent_path();
  input.current_folder = !folder.empty() && std::filesystem::is_directory(folder, error)
                             ? folder
                             : std::filesystem::path("/");
  if (code.config_dir_from_env) {
    input.extra_env = std::pair<std::string, std::string>("CLAUDE_CONFIG_DIR",
                                                          code.config_dir_from_env->string());
  }
  // The limit is rounded up to whole seconds: 30,000 ms gives 30 s and 1,500 ms gives 2 s, while
  // truncation would turn a limit under one second into 0.
  input.time_limit = std::chrono::ceil<std::chrono::seconds>(options.claude_run_limit);
  auto run = platform::run_cli_command(std::move(input));
  if (!run) {
    const auto& failure = run.error();
    const std::string why = failure.kind == platform::CliRunFailure::Kind::not_installed
                                ? std::system_category().message(ENOENT)
                                : failure.text;
    return std::unexpected(std::string(texts::kCodeStartFailed) + why);
  }
  if (run->timed_out) {
    return std::unexpected(std::string(texts::kCodeNoAnswer));
  }
  return ClaudeRun{run->exited && run->exit_code == 0, run->stdout_text + run->stderr_text};
}

std::expected<void, std::string> remove_through_claude(const ClaudeCode& code,
                                                       const std::string& name,
                                                       const RegistrationOptions& options) {
  auto run = run_claude(code, {"mcp", "remove", "--scope", "user", name}, options);
  if (!run) {
    return std::unexpected(run.error());
  }
  if (!run->succeeded && run->output.find("No ") == std::string::npos) {
    return std::unexpected(std::string(texts::kCodeRemoveFailed) + core::trim_unicode(run->output));
  }
  return {};
}

}  // namespace

std::string executable_path_text() {
  auto path = core::current_executable();
  return path ? path->string() : std::string("zorvik");
}

nlohmann::json mcp_server_entry(const std::string& executable) {
  return {{"command", executable}, {"args", nlohmann::json::array({kMcpSwitch})}};
}

bool mcp_is_own_entry(std::string_view name, const nlohmann::json& value) {
  if (!core::ascii_equal_nocase(name, kEntryName) || !value.is_object()) {
    return false;
  }
  const auto command = value.find("command");
  if (command == value.end() || !command->is_string()) {
    return false;
  }
  const auto& text = command->get_ref<const std::string&>();
  // Either slash ends the folder part, so "C:\Apps\Zorvik.EXE" gives "zorvik.exe" and passes, and
  // a bare "zorvik" is taken whole. "/opt/zorvik-old" gives "zorvik-old" and counts as foreign.
  const auto slash = text.find_last_of("/\\");
  const std::string last =
      core::ascii_lower(slash == std::string::npos ? text : text.substr(slash + 1));
  if (last != "zorvik" && last != "zorvik.exe") {
    return false;
  }
  const auto args = value.find("args");
  return args != value.end() && args->is_array() && args->size() == 1 && (*args)[0].is_string() &&
         (*args)[0].get_ref<const std::string&>() == kMcpSwitch;
}

std::vector<std::filesystem::path> desktop_config_files() {
  std::vector<std::filesystem::path> files;
  if (const auto base = core::config_base_folder()) {
    const auto folder = *base / "Claude";
    std::error_code error;
    // An existing folder is what counts as an installation; the file itself may be missing, and
    // registration then creates it.
    if (std::filesystem::is_directory(folder, error)) {
      files.push_back(folder / "claude_desktop_config.json");
    }
  }
  return files;
}

std::expected<std::uint32_t, std::string> mcp_register_desktop(const RegistrationOptions& options) {
  const std::string& executable = options.executable;
  std::uint32_t count = 0;
  for (const auto& file : desktop_config_files()) {
    const auto earlier = read_assistant_settings(file);
    nlohmann::json root = nlohmann::json::object();
    if (earlier) {
      const std::string trimmed = core::trim_unicode(*earlier);
      if (!trimmed.empty()) {
        auto parsed = core::parse_json(trimmed);
        if (!parsed) {
          return std::unexpected(std::string(texts::kDesktopUnreadable) + parsed.error() +
                                 std::string(texts::kDesktopFixFirst));
        }
        root = std::move(*parsed);
      }
    }
    if (!root.is_object()) {
      return std::unexpected(std::string(texts::kDesktopNotObject));
    }
    // Indexing inserts null for a missing key, so the null test below covers both a missing
    // `mcpServers` and one written as null.
    auto& servers = root["mcpServers"];
    if (servers.is_null()) {
      servers = nlohmann::json::object();
    }
    if (!servers.is_object()) {
      return std::unexpected(std::string(texts::kDesktopServersNotObject));
    }
    // Other spellings that pass as ours, such as "ZORVIK", go first so that a single entry of ours
    // remains. The exact name is spared here because the assignment below replaces whatever it
    // held.
    remove_own_entries(servers, kEntryName);
    servers[std::string(kEntryName)] = mcp_server_entry(executable);

    const std::string text = core::to_pretty(root);
    // The comparison is on text, not on JSON: a file with the same content in another layout is
    // rewritten once, and the next call finds it equal and leaves it.
    if (!earlier || text != *earlier) {
      const unsigned mode = file_mode(file);
      if (earlier) {
        (void)core::write_file_replace(backup_path(file), *earlier, mode);
      }
      if (auto written = write_settings(file, text, mode); !written) {
        return std::unexpected(written.error());
      }
    }
    ++count;
  }
  return count;
}

std::expected<std::uint32_t, std::string> mcp_unregister_desktop() {
  std::uint32_t count = 0;
  for (const auto& file : desktop_config_files()) {
    const auto earlier = read_assistant_settings(file);
    if (!earlier) {
      continue;
    }
    auto root = core::parse_json(*earlier);
    if (!root) {
      return std::unexpected(std::string(texts::kDesktopUnreadable) + root.error() + ")");
    }
    if (!root->is_object()) {
      continue;
    }
    const auto servers = root->find("mcpServers");
    // The order of the tests matters: `servers` may be used only after the first two, and the last
    // one does the removal itself. When it removes nothing, the file is neither backed up nor
    // rewritten.
    if (servers == root->end() || !servers->is_object() || remove_own_entries(*servers, "") == 0) {
      continue;
    }
    const unsigned mode = file_mode(file);
    (void)core::write_file_replace(backup_path(file), *earlier, mode);
    if (auto written = write_settings(file, core::to_pretty(*root), mode); !written) {
      return std::unexpected(written.error());
    }
    ++count;
  }
  return count;
}

std::expected<bool, std::string> mcp_register_code(const RegistrationOptions& options) {
  const ClaudeCode code = find_claude_code();
  if (!code.program) {
    return false;
  }
  const std::string& executable = options.executable;
  // A copy taken before any run, so the removals below change the file but not what is being
  // walked. An unreadable file counts as having no servers, and adding is still tried.
  const nlohmann::json servers = code_servers(code).value_or(nlohmann::json::object());
  bool registered = false;
  // Keys come out in ascending order.
  for (const auto& [name, value] : servers.items()) {
    if (mcp_is_own_entry(name, value)) {
      // Only the exact name with this very path is already right. An entry of ours under "zorvik",
      // or one that starts another copy, is removed; when "Zorvik" itself was removed,
      // `registered` stays false and the entry is added anew.
      if (name == kEntryName && value.at("command") == executable) {
        registered = true;
      } else if (auto removed = remove_through_claude(code, name, options); !removed) {
        return std::unexpected(removed.error());
      }
    } else if (name == kEntryName) {
      registered = true;  // someone else's "Zorvik": left alone
    }
  }
  if (!registered) {
    auto run = run_claude(
        code, {"mcp", "add", "--scope", "user", std::string(kEntryName), "--", executable, "--mcp"},
        options);
    if (!run) {
      return std::unexpected(run.error());
    }
    // "already exists" is let through because the reading below, not the exit code, decides the
    // outcome.
    if (!run->succeeded && run->output.find("already exists") == std::string::npos) {
      return std::unexpected(std::string(texts::kCodeAddFailed) + core::trim_unicode(run->output));
    }
  }
  const auto after = code_servers(code);
  if (after) {
    const auto entry = after->find(kEntryName);
    // Accepts a foreign "Zorvik", or ours with this path. Ours with another copy's path falls
    // through to the error, as it would start a different executable.
    if (entry != after->end() && (!mcp_is_own_entry(kEntryName, *entry) ||
                                  entry->value("command", nlohmann::json()) == executable)) {
      return true;
    }
  }
  std::string message(texts::kCodeAddedButMissing);
  if (!code.config_file.empty()) {
    message += " (" + code.config_file.string() + ")";
  }
  message += texts::kCodeSwitchAgain;
  return std::unexpected(std::move(message));
}

std::expected<bool, std::string> mcp_unregister_code(const RegistrationOptions& options) {
  const ClaudeCode code = find_claude_code();
  if (!code.program) {
    return false;
  }
  const auto servers = code_servers(code);
  if (!servers) {
    return false;
  }
  // Foreign entries stay, even one named "Zorvik". A failed removal ends the loop and leaves the
  // later names in place.
  for (const auto& [name, value] : servers->items()) {
    if (mcp_is_own_entry(name, value)) {
      if (auto removed = remove_through_claude(code, name, options); !removed) {
        return std::unexpected(removed.error());
      }
    }
  }
  return true;
}

}  // namespace zorvik::mcp
