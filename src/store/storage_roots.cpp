#include "store/storage_roots.hpp"

#include "storage/data_dir.hpp"
#include "storage/move_flag.hpp"

#include <atomic>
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

storage::TextResult<core::JobGuard> hold_off_storage_move(
    const std::filesystem::path& projects_root) {
  static std::atomic<std::uint64_t> next{0};  // two removals never share an identifier
  auto guard = core::job_register("store-cleanup-" + std::to_string(next.fetch_add(1)),
                                  core::canonical_or_self(projects_root));
  if (!guard) {
    return std::unexpected(std::move(guard.error().message));
  }
  return std::move(*guard);
}

storage::TextResult<HeldRoots> begin_removal() {
  if (auto moving = storage::storage_moving_guard(); !moving) {
    return std::unexpected(std::move(moving.error()));
  }
  auto roots = storage_roots();
  if (!roots) {
    return std::unexpected(std::move(roots.error()));
  }
  auto hold = hold_off_storage_move(roots->projects_root);
  if (!hold) {
    return std::unexpected(std::move(hold.error()));
  }
  return HeldRoots{.roots = std::move(*roots), .hold = std::move(*hold)};
}

}  // namespace zorvik::store
