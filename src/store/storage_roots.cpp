#include "store/storage_roots.hpp"

#include "storage/data_dir.hpp"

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

}  // namespace zorvik::store
