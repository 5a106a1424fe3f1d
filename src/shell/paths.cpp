#include "shell/paths.hpp"

#include <cstdlib>
#include <optional>

namespace zorvik::shell {
namespace {

std::optional<std::filesystem::path> absolute_env(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') {
    return std::nullopt;
  }
  std::filesystem::path path(value);
  // A relative value is invalid by the base-directory rules and is ignored.
  return path.is_absolute() ? std::optional(path) : std::nullopt;
}

std::expected<std::filesystem::path, std::string> base_folder(const char* variable,
                                                              const char* fallback) {
  if (auto folder = absolute_env(variable)) {
    return *folder;
  }
  if (auto home = absolute_env("HOME")) {
    return *home / fallback;
  }
  return std::unexpected(std::string("neither ") + variable + " nor HOME is set");
}

}  // namespace

std::expected<std::filesystem::path, std::string> roaming_data_folder() {
  return base_folder("XDG_DATA_HOME", ".local/share");
}

std::expected<std::filesystem::path, std::string> cache_base_folder() {
  return base_folder("XDG_CACHE_HOME", ".cache");
}

std::expected<std::filesystem::path, std::string> current_executable() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    return std::unexpected("cannot find the running executable: " + error.message());
  }
  return path;
}

std::expected<std::filesystem::path, std::string> resource_folder(std::string_view package) {
  auto executable = current_executable();
  if (!executable) {
    return std::unexpected(executable.error());
  }
  const auto folder = executable->parent_path();
  if (folder.filename() == "bin") {
    const auto installed = folder.parent_path() / "share" / std::string(package);
    std::error_code error;
    if (std::filesystem::is_directory(installed, error)) {
      return installed;
    }
  }
  return folder;
}

}  // namespace zorvik::shell
