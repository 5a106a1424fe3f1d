// Where the desktop keeps each user's files, by the base-directory rules: the data base folder
// ($XDG_DATA_HOME, else ~/.local/share), the cache base folder ($XDG_CACHE_HOME, else ~/.cache)
// and the configuration base folder, and the application's own data and cache folders below
// them. A variable that is unset, empty or relative is skipped; nothing when HOME is not usable
// either.
#pragma once

#include <filesystem>
#include <optional>

namespace zorvik::core {

std::optional<std::filesystem::path> data_base_folder();
std::optional<std::filesystem::path> cache_base_folder();
// The configuration base folder ($XDG_CONFIG_HOME, else ~/.config): where other desktop
// programs keep their settings (Claude Desktop's, which the MCP registration edits).
std::optional<std::filesystem::path> config_base_folder();

// The data base folder joined with the bundle identifier; it need not exist yet.
std::optional<std::filesystem::path> app_data_folder();

// The cache base folder joined with the bundle identifier: caches that may go at any time. It
// need not exist yet.
std::optional<std::filesystem::path> app_cache_folder();

}  // namespace zorvik::core
