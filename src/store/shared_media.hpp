// The music and sound files that projects share: added tracks live in the data folder's `music`
// and `sfx` folders, not in a project, so deleting a project finds its own among them by the
// paths its `project.json` names, and keeps each one that another project or a channel names.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::store {

// The shared folders of the data folder, in the order they are tried.
inline constexpr std::string_view kSharedMediaFolders[] = {"music", "sfx"};

// A shared file's licence record lies beside it: the file's name followed by this.
inline constexpr std::string_view kLicenseRecordSuffix = ".license.json";

// The form in which stored path texts are compared: trimmed of white space, absolute, its names
// joined by "/" without empty or "." names. Nothing for a relative text or one holding "..".
// Linux file names are case-sensitive, so case is kept.
std::optional<std::string> path_key(std::string_view text);

// Every string value in a JSON file, at any depth (member names are not collected). A missing
// file gives none; any other read failure, a file over the store's size limit or text that is
// not JSON is an error (its text).
std::expected<std::vector<std::string>, std::string> collect_json_strings(
    const std::filesystem::path& file);

struct SharedFileChoice {
  std::vector<std::filesystem::path> to_remove;  // not named anywhere else
  std::uint32_t kept = 0;                        // named by another project or a channel
};

// The shared files that project `id` names: only a file directly inside one of the shared
// folders counts, never a folder below them or the folders themselves. Each is kept when
// `channels.json` or another project folder's `project.json` names it too. When any of those
// files (or the project's own) cannot be read, nothing is removed: every file the project names
// is kept, and when the project's own file cannot be read there are none.
SharedFileChoice choose_shared_files(const std::filesystem::path& data_dir,
                                     const std::filesystem::path& projects_root,
                                     std::string_view id);

}  // namespace zorvik::store
