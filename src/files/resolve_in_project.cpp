#include "files/project_files.hpp"

#include "files/beneath.hpp"
#include "files/file_errors.hpp"
#include "storage/data_dir.hpp"
#include "storage/move_flag.hpp"

namespace zorvik::files {

TextResult<std::filesystem::path> resolve_in_project(std::string_view project_dir) {
  if (auto guard = storage::storage_moving_guard(); !guard) {
    return std::unexpected(guard.error());
  }
  auto root = storage::projects_root();
  if (!root) {
    return std::unexpected(root.error());
  }
  return project_path_guard(*root, project_dir);
}

core::Result<std::filesystem::path> require_project_dir(std::string_view project_dir) {
  const std::string trimmed = core::trim_unicode(project_dir);
  if (trimmed.empty() || !std::filesystem::path(trimmed).is_absolute()) {
    return std::unexpected(invalid_request_error(kProjectDirNotAbsolute));
  }
  std::error_code ec;
  if (!std::filesystem::is_directory(trimmed, ec)) {
    return std::unexpected(file_missing_error(project_dir));
  }
  auto root = storage::projects_root();
  if (!root) {
    return std::unexpected(invalid_request_error(root.error()));
  }
  // The folder exists, so whatever the guard refuses (a root not made yet included) lies outside
  // every project.
  auto project = project_path_guard(*root, trimmed);
  if (!project) {
    return std::unexpected(invalid_request_error(kOnlyInProject));
  }
  return std::move(*project);
}

}  // namespace zorvik::files
