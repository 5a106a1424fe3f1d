/*
 * Resolves the data folder, then the projects root, and hands back the first failure.
 */
#include "store/storage_roots.hpp"

#include "core/try.hpp"
#include "storage/data_dir.hpp"

#include <string>

namespace zorvik::store {

storage::TextResult<StorageRoots> storage_roots() {
  auto data_dir = TRY(storage::resolve_app_data_dir());
  auto projects_root = TRY(storage::projects_root());
  return StorageRoots{.data_dir = std::move(data_dir), .projects_root = std::move(projects_root)};
}

storage::TextResult<HeldRoots> begin_removal() {
  // Taken before the roots are resolved, so that no move can start between finding the folders and
  // removing from them.
  auto hold = TRY(storage::hold_project_writes());
  auto roots = TRY(storage_roots());
  return HeldRoots{.roots = std::move(roots), .hold = std::move(hold)};
}

}  // namespace zorvik::store
