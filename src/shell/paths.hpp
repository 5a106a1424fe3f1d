// Where the application's folders are on this platform: the roaming data folder
// ($XDG_DATA_HOME, else ~/.local/share), the cache folder ($XDG_CACHE_HOME, else ~/.cache),
// the resource folder (`share/zorvik` beside the install prefix, else the executable's own
// folder, as in a build tree).
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace zorvik::shell {

// The base folders; the error is an English sentence when neither variable nor HOME is usable.
std::expected<std::filesystem::path, std::string> roaming_data_folder();
std::expected<std::filesystem::path, std::string> cache_base_folder();

// The application's own data and cache folders: the base folders joined with its identifier.
std::expected<std::filesystem::path, std::string> app_data_folder(std::string_view identifier);
std::expected<std::filesystem::path, std::string> app_cache_folder(std::string_view identifier);

}  // namespace zorvik::shell
