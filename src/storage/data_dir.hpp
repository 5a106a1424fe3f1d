// The data folder ($XDG_DATA_HOME or ~/.local/share, joined with the bundle identifier), the
// storage setting in its `storage.json` and the process-wide cached projects root.
#pragma once

#include "core/record.hpp"
#include "storage/text_result.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace zorvik::storage {

inline constexpr char kStorageSettingFile[] = "storage.json";
inline constexpr char kDefaultProjectsFolder[] = "projects";

// What `storage.json` holds: the projects root when it is not the default one (an empty setting
// is `{}`). Also read from its positional form, a list holding the one member.
struct StorageSetting {
  std::optional<std::string> projects_root;  // left out when none
  static const core::record::Table& fields();
};

// The data folder; it need not exist yet.
TextResult<std::filesystem::path> resolve_app_data_dir();

// Creates `folder` with every missing ancestor. When the data folder itself is among the
// missing ones it is created private to the user (0700), as everything in it is theirs alone.
std::error_code create_folder_all(const std::filesystem::path& folder);

// The custom projects root stored in `storage.json`, as stored (untrimmed); nothing when the
// file is missing, unreadable, malformed or holds no root.
std::optional<std::string> read_storage_setting(const std::filesystem::path& data_dir);

// The folder that holds every project. Read once per process and cached; only the storage
// move replaces it. A custom root is used when it is absolute, whether or not it exists.
TextResult<std::filesystem::path> projects_root();

// Called by the storage move right after it has written the new setting.
void replace_projects_root(std::filesystem::path root);

// Empties the cache so that the next `projects_root` reads `storage.json` again. Tests only:
// the running program keeps its root until a move replaces it.
void forget_projects_root_for_testing();

}  // namespace zorvik::storage
