#include "store/storage_roots.hpp"

#include "storage/data_dir.hpp"

#include <string>

namespace zorvik::store {

storage::TextResult<StorageRoots> storage_roots() {
  auto data_dir = storage::resolve_app_data_dir();
  if (!data_dir) {
    return std::unexpected(std::move(data_dir.error()));
  }
  auto projects_root = storage::projects_root();
  if (!projects_root) {
    return std::unexpected(std::move(projects_root.error()));
  }
  return StorageRoots{.data_dir = std::move(*data_dir), .projects_root = std::move(*projects_root)};
}

storage::TextResult<HeldRoots> begin_removal() {
  auto hold = storage::hold_project_writes();
  if (!hold) {
    return std::unexpected(std::move(hold.error()));
  }
  auto roots = storage_roots();
  if (!roots) {
    return std::unexpected(std::move(roots.error()));
  }
  return HeldRoots{.roots = std::move(*roots), .hold = std::move(*hold)};
}

}  // namespace zorvik::store
