#include "store/guarded_removal.hpp"

#include "core/beneath.hpp"
#include "core/unique_fd.hpp"
#include "storage/path_text.hpp"
#include "storage/paths.hpp"
#include "store/store_errors.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <string_view>
#include <thread>

namespace zorvik::store {
namespace fs = std::filesystem;
namespace {

using namespace std::chrono_literals;
using core::UniqueFd;

// The pause after each failed attempt; the one after the last is taken too before giving up.
constexpr std::array<std::chrono::milliseconds, 6> kRetryPauses = {150ms, 300ms, 450ms,
                                                                   600ms, 750ms, 900ms};

constexpr int kReadFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::error_code last_error() {
  return {errno, std::generic_category()};
}

// The names in an open folder, read through a descriptor of its own so the caller's stays free
// for the removals that follow. Empty when the folder cannot be listed.
std::vector<std::string> folder_names(int folder_fd) {
  std::vector<std::string> names;
  const int listing = ::openat(folder_fd, ".", kReadFolderFlags);
  if (listing < 0) {
    return names;
  }
  DIR* dir = ::fdopendir(listing);
  if (dir == nullptr) {
    ::close(listing);
    return names;
  }
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
  ::closedir(dir);
  return names;
}

TreeSize size_in(int folder_fd, int depth) {
  TreeSize total;
  if (depth >= kMaxRemovalDepth) {
    return total;
  }
  for (const auto& name : folder_names(folder_fd)) {
    struct stat info {};
    if (::fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISLNK(info.st_mode)) {
      continue;
    }
    if (!S_ISDIR(info.st_mode)) {
      total.bytes += static_cast<std::uint64_t>(info.st_size);
      total.files += 1;
      continue;
    }
    const UniqueFd child(::openat(folder_fd, name.c_str(), kReadFolderFlags));
    if (child) {
      const auto inner = size_in(child.get(), depth + 1);
      total.bytes += inner.bytes;
      total.files += inner.files;
    }
  }
  return total;
}

void leftovers_in(int folder_fd, const fs::path& folder, int depth,
                  std::vector<std::string>& list) {
  if (depth >= kMaxRemovalDepth) {
    list.push_back(storage::path_text(folder));  // too deep to walk: the folder stands for it
    return;
  }
  for (const auto& name : folder_names(folder_fd)) {
    if (list.size() >= kMaxLeftovers) {
      return;
    }
    struct stat info {};
    if (::fstatat(folder_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (!S_ISDIR(info.st_mode)) {
      list.push_back(storage::path_text(folder / name));
      continue;
    }
    const UniqueFd child(::openat(folder_fd, name.c_str(), kReadFolderFlags));
    if (child) {
      leftovers_in(child.get(), folder / name, depth + 1, list);
    }
  }
}

class Remover {
 public:
  explicit Remover(const RemovalHooks& hooks) : hooks_(hooks) {}

  // Unlinks `name` in the open folder `parent_fd`; `path` names it for the hook.
  std::error_code unlink(int parent_fd, const fs::path& path, int flags) const {
    if (hooks_.before_unlink) {
      if (auto refused = hooks_.before_unlink(path)) {
        return refused;
      }
    }
    if (::unlinkat(parent_fd, path.filename().c_str(), flags) != 0 && errno != ENOENT) {
      return last_error();
    }
    return {};
  }

  // Removes the folder `name` of `parent_fd` with everything in it. Goes on past a failure, so
  // one held file keeps only itself and the folders above it; answers the first failure.
  std::error_code remove_folder(int parent_fd, const fs::path& path, int depth) const {
    if (depth >= kMaxRemovalDepth) {
      return std::make_error_code(std::errc::too_many_symbolic_link_levels);
    }
    UniqueFd folder(::openat(parent_fd, path.filename().c_str(), kReadFolderFlags));
    if (!folder) {
      return errno == ENOENT ? std::error_code() : last_error();
    }
    std::error_code first;
    for (const auto& name : folder_names(folder.get())) {
      struct stat info {};
      if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        continue;  // gone meanwhile
      }
      // A link is removed as a link; only real folders are entered.
      const auto error = S_ISDIR(info.st_mode) ? remove_folder(folder.get(), path / name, depth + 1)
                                               : unlink(folder.get(), path / name, 0);
      if (error && !first) {
        first = error;
      }
    }
    folder.reset();
    const auto error = unlink(parent_fd, path, AT_REMOVEDIR);
    return first ? first : error;
  }

 private:
  const RemovalHooks& hooks_;
};

// One attempt: the parent folder is reached below the allowed root through descriptors, so a
// name swapped for a link that leads out since the check cannot send the removal elsewhere.
std::error_code remove_once(const DeleteTarget& target, bool as_folder, const Remover& remover) {
  const UniqueFd root(::open(target.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root) {
    return last_error();
  }
  const auto parent = core::open_folder_beneath(
      root.get(), target.canonical.parent_path().lexically_relative(target.root), false);
  if (!parent) {
    return parent.error();
  }
  return as_folder ? remover.remove_folder(parent->get(), target.canonical, 0)
                   : remover.unlink(parent->get(), target.canonical, 0);
}

}  // namespace

TextResult<DeleteTarget> check_delete_target(std::span<const fs::path> roots,
                                             const fs::path& path) {
  const auto shown = storage::path_text(path);
  if (!path.is_absolute() ||
      std::ranges::any_of(path, [](const fs::path& name) { return name == ".."; })) {
    return std::unexpected(removal_unsafe_path_text(shown));
  }
  std::error_code error;
  const auto status = fs::symlink_status(path, error);
  if (error || !fs::exists(status)) {
    if (!error) {
      error = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    return std::unexpected(removal_missing_text(shown, error.message()));
  }
  if (fs::is_symlink(status)) {
    return std::unexpected(removal_link_text(shown));
  }
  auto canonical = fs::canonical(path, error);
  if (error) {
    return std::unexpected(removal_unresolvable_text(error.message()));
  }
  for (const auto& root : roots) {
    auto canonical_root = fs::canonical(root, error);
    if (error) {
      continue;
    }
    if (canonical != canonical_root && core::path_within(canonical, canonical_root)) {
      return DeleteTarget{.canonical = std::move(canonical), .root = std::move(canonical_root)};
    }
  }
  return std::unexpected(removal_outside_text(shown));
}

TextResult<RemovalOutcome> remove_tree(std::span<const fs::path> roots, const fs::path& path,
                                       const RemovalHooks& hooks) {
  auto target = check_delete_target(roots, path);
  if (!target) {
    return std::unexpected(std::move(target.error()));
  }
  const auto before = tree_size(target->canonical);
  struct stat info {};
  const bool as_folder = ::lstat(target->canonical.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  const Remover remover(hooks);
  bool complete = false;
  for (const auto pause : kRetryPauses) {
    if (!remove_once(*target, as_folder, remover) ||
        !storage::metadata_readable(target->canonical)) {
      complete = true;
      break;
    }
    if (hooks.pause) {
      hooks.pause(pause);
    } else {
      std::this_thread::sleep_for(pause);
    }
  }
  RemovalOutcome outcome;
  if (complete) {
    outcome.bytes = before.bytes;
    outcome.files = before.files;
    return outcome;
  }
  const auto after = tree_size(target->canonical);
  outcome.bytes = before.bytes > after.bytes ? before.bytes - after.bytes : 0;
  outcome.files = before.files > after.files ? before.files - after.files : 0;
  collect_leftovers(target->canonical, outcome.leftovers);
  return outcome;
}

TreeSize tree_size(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) {
    return {};
  }
  if (!S_ISDIR(info.st_mode)) {
    return {.bytes = static_cast<std::uint64_t>(info.st_size), .files = 1};
  }
  const UniqueFd folder(::open(path.c_str(), kReadFolderFlags));
  return folder ? size_in(folder.get(), 0) : TreeSize{};
}

void collect_leftovers(const fs::path& path, std::vector<std::string>& list) {
  if (list.size() >= kMaxLeftovers) {
    return;
  }
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) {
    return;
  }
  if (!S_ISDIR(info.st_mode)) {
    list.push_back(storage::path_text(path));
    return;
  }
  const UniqueFd folder(::open(path.c_str(), kReadFolderFlags));
  if (folder) {
    leftovers_in(folder.get(), path, 0, list);
  }
}

}  // namespace zorvik::store
