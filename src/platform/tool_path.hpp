// Where the AI layer looks for the local agents, npm and Node.js, and the search path it gives
// their children. Besides our own PATH it knows the folders that the agents' installers, npm's
// user prefix, Bun, Volta and nvm put programs in, so an agent installed a moment ago is found
// without a new login session. Nothing is cached: every call reads the environment anew.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::platform {

// The user's home folder ($HOME) when it is set and not empty.
std::optional<std::filesystem::path> user_profile_dir();

// The variable's value when it is set, valid UTF-8 and holds something besides white space; the
// value itself is not trimmed.
std::optional<std::string> env_nonblank(const char* name);

// The usual install folders, highest priority first; whether they exist does not matter.
std::vector<std::filesystem::path> tool_search_dirs();

// A ":"-separated search path split into its folders; empty entries are dropped.
std::vector<std::filesystem::path> split_search_path(std::string_view value);

// Whether two folders are the same path, compared component by component (repeated and trailing
// separators and "." components make no difference; letter case does).
bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b);

// The PATH of an agent child: `leading` first, then `tool_search_dirs`, then our own PATH, each
// folder once (its first place kept). None when a folder holds a ":", which a search path cannot
// carry; the child then keeps our PATH.
std::optional<std::string> build_tool_path_env(
    const std::optional<std::filesystem::path>& leading = std::nullopt);

// The first regular file with the executable bit named `name` in our PATH, then in the folders
// of `tool_search_dirs` not already searched.
std::optional<std::filesystem::path> find_tool_on_path(std::string_view name);

// The names of our environment's variables that an agent child must not inherit: names that,
// upper-cased, begin with "ANTHROPIC_" or "CLAUDE_CODE_" (except CLAUDE_CODE_GIT_BASH_PATH) or
// are CLAUDECODE, OPENAI_API_KEY, OPENAI_BASE_URL, OPENAI_ORG_ID, CODEX_API_KEY or
// CODEX_ACCESS_TOKEN. In the environment's order, as written.
std::vector<std::string> agent_env_vars_to_clear();
// The same test on one name.
bool is_agent_env_var(std::string_view name);

}  // namespace zorvik::platform
