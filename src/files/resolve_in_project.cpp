#include "files/project_files.hpp"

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

}  // namespace zorvik::files
