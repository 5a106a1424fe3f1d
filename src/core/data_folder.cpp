/*
 * Resolves per-user folders by one shared fallback chain, and the application's own folders are
 * built on top of those results. Nothing here touches the disk, and an unresolved base passes
 * through as nullopt.
 */
#include "core/data_folder.hpp"

#include "core/env.hpp"

namespace zorvik::core {
namespace {

std::optional<std::filesystem::path> base_folder(const char* variable, const char* below_home) {
  if (auto folder = absolute_env_path(variable)) {
    return folder;
  }
  if (auto home = absolute_env_path("HOME")) {
    // Only this fallback appends the suffix: with HOME=/home/u the cache base is /home/u/.cache,
    // while a usable XDG_CACHE_HOME is returned unchanged.
    return *home / below_home;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> data_base_folder() {
  return base_folder("XDG_DATA_HOME", ".local/share");
}

std::optional<std::filesystem::path> cache_base_folder() {
  return base_folder("XDG_CACHE_HOME", ".cache");
}

std::optional<std::filesystem::path> config_base_folder() {
  return base_folder("XDG_CONFIG_HOME", ".config");
}

std::optional<std::filesystem::path> app_data_folder() {
  auto base = data_base_folder();
  if (!base) {
    return std::nullopt;
  }
  return *base / ZORVIK_BUNDLE_ID;
}

std::optional<std::filesystem::path> app_cache_folder() {
  auto base = cache_base_folder();
  if (!base) {
    return std::nullopt;
  }
  return *base / ZORVIK_BUNDLE_ID;
}

}  // namespace zorvik::core
