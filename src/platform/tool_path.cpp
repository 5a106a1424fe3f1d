/*
 * Decides where command-line tools are looked for and what environment an agent's child process
 * gets. Both the lookup and the child's PATH merge the PATH variable with a list of install
 * folders and drop repeats by comparing path components, but in opposite order: the lookup tries
 * PATH first, while the child's PATH puts the install folders ahead. A separate name test picks
 * the variables to remove from the child's environment.
 */
#include "platform/tool_path.hpp"

#include "core/ascii_text.hpp"
#include "core/subprocess.hpp"
#include "core/utf8.hpp"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

extern char** environ;

namespace zorvik::platform {

namespace {

// Plain byte arithmetic, so the result does not depend on the locale and bytes outside a-z pass
// through unchanged.
std::string upper_ascii(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return upper;
}

// The components that decide whether two folders are the same.
std::vector<std::string> folder_components(const std::filesystem::path& folder) {
  const std::string text = folder.string();
  std::vector<std::string> parts;
  // The first element records whether the path is absolute, so "/usr/bin" and "usr/bin" differ.
  // "/usr//bin/./" gives "/", "usr", "bin". A ".." is kept and links are not resolved, since the
  // disk is never consulted.
  parts.emplace_back(text.starts_with('/') ? "/" : "");
  std::size_t start = 0;
  // When no separator is left, end is the text's size and start moves one past it, which ends the
  // loop.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('/', start), text.size());
    const std::string_view part = std::string_view(text).substr(start, end - start);
    if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    start = end + 1;
  }
  return parts;
}

}  // namespace

std::optional<std::filesystem::path> user_profile_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    return std::nullopt;
  }
  return std::filesystem::path(home);
}

std::optional<std::string> env_nonblank(const char* name) {
  const char* value = std::getenv(name);
  // The UTF-8 check comes first, so the trimming below sees valid text.
  if (value == nullptr || !core::is_valid_utf8(value)) {
    return std::nullopt;
  }
  const std::string_view text(value);
  if (core::trim_ascii_space(text).empty()) {
    return std::nullopt;
  }
  return std::string(text);
}

std::vector<std::filesystem::path> tool_search_dirs() {
  std::vector<std::filesystem::path> dirs;
  if (const auto home = user_profile_dir()) {
    dirs.push_back(*home / ".local" / "bin");
    dirs.push_back(*home / ".claude" / "local");
    dirs.push_back(*home / ".bun" / "bin");
    dirs.push_back(*home / ".volta" / "bin");
    // The user's own npm prefix, which our installer uses when the global one is not writable.
    dirs.push_back(*home / ".npm-global" / "bin");
  }
  // nvm sets NVM_BIN to the bin folder of the Node.js version in use, so that version's programs
  // come before /usr/local/bin.
  if (const auto nvm = env_nonblank("NVM_BIN")) {
    dirs.emplace_back(*nvm);
  }
  dirs.emplace_back("/usr/local/bin");
  return dirs;
}

std::vector<std::filesystem::path> split_search_path(std::string_view value) {
  std::vector<std::filesystem::path> folders;
  std::size_t start = 0;
  while (start <= value.size()) {
    const std::size_t end = std::min(value.find(':', start), value.size());
    // In a PATH an empty entry means the current folder; skipping it keeps that folder out of the
    // search. "/a::/b:" gives "/a" and "/b".
    if (end > start) {
      folders.emplace_back(std::string(value.substr(start, end - start)));
    }
    start = end + 1;
  }
  return folders;
}

bool same_folder(const std::filesystem::path& a, const std::filesystem::path& b) {
  return folder_components(a) == folder_components(b);
}

std::optional<std::string> build_tool_path_env(
    const std::optional<std::filesystem::path>& leading) {
  std::vector<std::filesystem::path> candidates;
  if (leading && !leading->empty()) {
    candidates.push_back(*leading);
  }
  for (auto& dir : tool_search_dirs()) {
    candidates.push_back(std::move(dir));
  }
  if (const char* path = std::getenv("PATH")) {
    for (auto& dir : split_search_path(path)) {
      candidates.push_back(std::move(dir));
    }
  }
  std::vector<std::filesystem::path> kept;
  // Order is priority: the first of several equal folders stays, so a leading folder that PATH
  // also lists keeps its place in front.
  for (auto& candidate : candidates) {
    const bool seen = std::ranges::any_of(kept, [&](const std::filesystem::path& earlier) {
      return same_folder(earlier, candidate);
    });
    if (!seen) {
      kept.push_back(std::move(candidate));
    }
  }
  std::string joined;
  for (const auto& dir : kept) {
    const std::string text = dir.string();
    // Folders from PATH were split at ":" and cannot contain one, but the leading folder, HOME and
    // NVM_BIN can.
    if (text.find(':') != std::string::npos) {
      return std::nullopt;
    }
    if (!joined.empty()) {
      joined.push_back(':');
    }
    joined += text;
  }
  return joined;
}

std::optional<std::filesystem::path> find_tool_on_path(std::string_view name) {
  std::vector<std::filesystem::path> folders;
  if (const char* path = std::getenv("PATH")) {
    folders = split_search_path(path);
  }
  // These come after PATH, so a tool that the user's PATH already offers wins over another copy in
  // an install folder.
  for (auto& dir : tool_search_dirs()) {
    const bool seen = std::ranges::any_of(
        folders, [&](const std::filesystem::path& earlier) { return same_folder(earlier, dir); });
    if (!seen) {
      folders.push_back(std::move(dir));
    }
  }
  for (const auto& folder : folders) {
    if (auto found = core::find_in_folder(name, folder)) {
      return found;
    }
  }
  return std::nullopt;
}

bool is_agent_env_var(std::string_view name) {
  const std::string upper = upper_ascii(name);
  // This must precede the prefix test, which would otherwise claim the name through
  // "CLAUDE_CODE_".
  if (upper == "CLAUDE_CODE_GIT_BASH_PATH") {
    return false;
  }
  if (upper.starts_with("ANTHROPIC_") || upper.starts_with("CLAUDE_CODE_")) {
    return true;
  }
  // CLAUDECODE needs its own entry because it lacks the underscores of the prefix above.
  static constexpr std::array<std::string_view, 6> kNames = {
      "CLAUDECODE",    "OPENAI_API_KEY", "OPENAI_BASE_URL",
      "OPENAI_ORG_ID", "CODEX_API_KEY",  "CODEX_ACCESS_TOKEN"};
  return std::ranges::find(kNames, upper) != kNames.end();
}

std::vector<std::string> agent_env_vars_to_clear() {
  std::vector<std::string> names;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    // The name is copied as written, not upper-cased, because variable names are case-sensitive
    // when they are removed. An entry without "=" is taken whole.
    const std::string_view name = text.substr(0, text.find('='));
    if (is_agent_env_var(name)) {
      names.emplace_back(name);
    }
  }
  return names;
}

}  // namespace zorvik::platform
