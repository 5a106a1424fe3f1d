/*
 * Finds the running program through /proc and derives from its place the folder that holds its
 * resources.
 */
#include "core/current_executable.hpp"

#include <system_error>

namespace zorvik::core {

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
  // An installed /usr/bin/app with package "app" uses /usr/share/app if that is a folder.
  // Otherwise, or when the check itself fails, the executable's own folder is the answer.
  if (folder.filename() == "bin") {
    const auto installed = folder.parent_path() / "share" / std::string(package);
    std::error_code error;
    if (std::filesystem::is_directory(installed, error)) {
      return installed;
    }
  }
  return folder;
}

}  // namespace zorvik::core
