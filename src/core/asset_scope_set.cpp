#include "core/asset_scope_set.hpp"

namespace zorvik::core {
namespace {

// The allowed path with links followed as far as it exists now, so that it compares with the
// resolved request and keeps its meaning when a link on the way is re-pointed later.
std::filesystem::path resolved_entry(const std::filesystem::path& path) {
  const auto absolute = std::filesystem::absolute(path).lexically_normal();
  std::error_code error;
  auto resolved = std::filesystem::weakly_canonical(absolute, error);
  if (error) {
    resolved = absolute;
  }
  // "/a/b/" names the folder "/a/b", which is what a request's parent path is compared with.
  return resolved.has_filename() ? resolved : resolved.parent_path();
}

}  // namespace

void AssetScopeSet::allow_file(const std::filesystem::path& file) {
  auto resolved = resolved_entry(file);
  std::lock_guard lock(mutex_);
  files_.insert(std::move(resolved));
}

void AssetScopeSet::allow_directory(const std::filesystem::path& folder, DirectoryScope scope) {
  auto resolved = resolved_entry(folder);
  std::lock_guard lock(mutex_);
  (scope == DirectoryScope::recursive ? tree_folders_ : entry_folders_).insert(std::move(resolved));
}

std::expected<std::filesystem::path, AssetRefusal> AssetScopeSet::resolve(
    std::string_view decoded_path) const {
  const std::filesystem::path requested(decoded_path);
  if (decoded_path.find('\0') != std::string_view::npos || !requested.is_absolute()) {
    return std::unexpected(AssetRefusal::bad_path);
  }
  for (const auto& part : requested) {
    if (part == "..") {
      return std::unexpected(AssetRefusal::bad_path);
    }
  }
  std::error_code error;
  const auto real = std::filesystem::canonical(requested, error);
  if (error || !std::filesystem::is_regular_file(real, error) || error) {
    return std::unexpected(AssetRefusal::not_found);
  }
  std::lock_guard lock(mutex_);
  if (files_.contains(real) || entry_folders_.contains(real.parent_path())) {
    return real;
  }
  for (auto folder = real.parent_path();; folder = folder.parent_path()) {
    if (tree_folders_.contains(folder)) {
      return real;
    }
    if (folder == folder.parent_path()) {
      break;
    }
  }
  return std::unexpected(AssetRefusal::forbidden);
}

}  // namespace zorvik::core
