#include "core/asset_scope_set.hpp"

#include "core/beneath.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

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

std::expected<std::filesystem::path, AssetRefusal> AssetScopeSet::allowed_root(
    const std::filesystem::path& real) const {
  std::lock_guard lock(mutex_);
  if (files_.contains(real) || entry_folders_.contains(real.parent_path())) {
    return real.parent_path();
  }
  for (auto folder = real.parent_path();; folder = folder.parent_path()) {
    if (tree_folders_.contains(folder)) {
      return folder;
    }
    if (folder == folder.parent_path()) {
      break;
    }
  }
  return std::unexpected(AssetRefusal::forbidden);
}

std::expected<OpenedAsset, AssetRefusal> AssetScopeSet::open(std::string_view decoded_path) const {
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
  auto real = std::filesystem::canonical(requested, error);
  if (error) {
    return std::unexpected(AssetRefusal::not_found);
  }
  const auto root = allowed_root(real);
  if (!root) {
    return std::unexpected(root.error());
  }
  // The real path has no link in it, so the open follows none: whatever was swapped in since the
  // check above (a link, a folder turned link) is refused, and what opens lies inside the root.
  const UniqueFd top(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!top) {
    return std::unexpected(AssetRefusal::not_found);
  }
  const auto root_fd =
      open_beneath_without_links(top.get(), root->relative_path(), O_PATH | O_DIRECTORY);
  if (!root_fd) {
    return std::unexpected(AssetRefusal::not_found);
  }
  // O_NONBLOCK: a named pipe or a device swapped in answers at once rather than waiting for a
  // writer; the check below refuses it.
  auto file = open_beneath_without_links(root_fd->get(), real.lexically_relative(*root),
                                         O_RDONLY | O_NONBLOCK | O_NOCTTY);
  struct stat info {};
  if (!file || ::fstat(file->get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::unexpected(AssetRefusal::not_found);
  }
  return OpenedAsset{std::move(*file), std::move(real),
                     static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0))};
}

}  // namespace zorvik::core
