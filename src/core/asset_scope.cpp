#include "core/asset_scope.hpp"

#include <mutex>
#include <utility>

namespace zorvik::core {
namespace {

std::mutex& scope_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<AssetScope>& scope_slot() {
  static std::shared_ptr<AssetScope> slot;
  return slot;
}

}  // namespace

void install_asset_scope(std::shared_ptr<AssetScope> scope) {
  std::lock_guard lock(scope_mutex());
  scope_slot() = std::move(scope);
}

std::shared_ptr<AssetScope> installed_asset_scope() {
  std::lock_guard lock(scope_mutex());
  return scope_slot();
}

void asset_scope_allow_file(const std::filesystem::path& file) {
  // The call runs outside the lock: the scope may take its own locks or be slow.
  if (const auto scope = installed_asset_scope()) {
    try {
      scope->allow_file(file);
    } catch (...) {
      // A path the scope refuses only stays unloadable; the caller's work is done either way.
    }
  }
}

void asset_scope_allow_directory(const std::filesystem::path& folder, DirectoryScope scope_kind) {
  if (const auto scope = installed_asset_scope()) {
    try {
      scope->allow_directory(folder, scope_kind);
    } catch (...) {
      // As above: a refused folder is never the caller's failure.
    }
  }
}

}  // namespace zorvik::core
