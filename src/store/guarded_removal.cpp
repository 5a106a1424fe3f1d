/*
 * Checks a path against the allowed roots, then removes it in up to six attempts and accounts for
 * the result by measuring. The check yields the canonical path and the root it lies in; every
 * attempt starts again from that pair and opens its own descriptors. Sizes are taken before the
 * first attempt and, when something stays, again after the last, so the answer is a difference
 * rather than a running count. Measuring and listing go by `lstat` and never follow a link at the
 * path.
 */
#include "store/guarded_removal.hpp"

#include "core/beneath.hpp"
#include "core/folder_walk.hpp"
#include "core/try.hpp"
#include "core/unique_fd.hpp"
#include "storage/path_text.hpp"
#include "storage/paths.hpp"
#include "store/store_errors.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <thread>

namespace zorvik::store {
namespace fs = std::filesystem;
namespace {

using namespace std::chrono_literals;
using core::UniqueFd;

// The pause after each failed attempt; the one after the last is taken too before giving up.
constexpr std::array<std::chrono::milliseconds, 6> kRetryPauses = {150ms, 300ms, 450ms,
                                                                   600ms, 750ms, 900ms};

// `O_NOFOLLOW` closes the gap between an `lstat` and the open: a folder replaced by a link in
// between fails to open.
constexpr int kReadFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Reads `errno`, so it is called straight after the failing call; in a `return` it runs before the
// local descriptors close and could change it.
std::error_code last_error() {
  return {errno, std::generic_category()};
}

TreeSize size_in(int folder_fd) {
  TreeSize total;
  core::FolderWalk walk{.on_failure = core::WalkFailure::skip};
  walk.entry = [&](const core::WalkEntry& entry) {
    if (!S_ISLNK(entry.info.st_mode)) {
      total.bytes += static_cast<std::uint64_t>(entry.info.st_size);
      total.files += 1;
    }
    return std::error_code();
  };
  (void)core::walk_folder(folder_fd, walk);
  return total;
}

// `folder` only turns the walk's relative names into full paths for the report; the reading itself
// goes through `folder_fd`.
void leftovers_in(int folder_fd, const fs::path& folder, std::vector<std::string>& list) {
  core::FolderWalk walk{.on_failure = core::WalkFailure::skip};
  walk.entry = [&](const core::WalkEntry& entry) {
    if (list.size() >= kMaxLeftovers) {
      return std::make_error_code(std::errc::operation_canceled);  // enough named: ends the walk
    }
    list.push_back(storage::path_text(folder / entry.relative()));
    return std::error_code();
  };
  (void)core::walk_folder(folder_fd, walk);
}

// One attempt: the parent folder is reached below the allowed root through descriptors, so a
// name swapped for a link that leads out since the check cannot send the removal elsewhere; below
// it the tree is removed through descriptors too, so no depth makes a path too long.
std::error_code remove_once(const DeleteTarget& target, bool as_folder, const RemovalHooks& hooks) {
  const UniqueFd root(::open(target.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root) {
    return last_error();
  }
  const auto parent_path = target.canonical.parent_path();
  // With the root `/data/projects` and the target `/data/projects/a1/x`, the path opened here is
  // `a1`; for a target directly in the root it is `.`.
  const auto parent =
      core::open_folder_beneath(root.get(), parent_path.lexically_relative(target.root), false);
  if (!parent) {
    return parent.error();
  }
  core::UnlinkCheck check;
  if (hooks.before_unlink) {
    // The hook gets full paths, while the removal reports names relative to the parent folder,
    // hence the join.
    check = [&](const fs::path& relative) { return hooks.before_unlink(parent_path / relative); };
  }
  const auto name = target.canonical.filename();
  if (as_folder) {
    return core::remove_tree_at(parent->get(), name, check);
  }
  if (check) {
    if (auto refused = check(name)) {
      return refused;
    }
  }
  // An entry already gone counts as removed. Without flags `unlinkat` refuses a folder, so one
  // that took the entry's place is not removed here.
  if (::unlinkat(parent->get(), name.c_str(), 0) != 0 && errno != ENOENT) {
    return last_error();
  }
  return {};
}

}  // namespace

TextResult<DeleteTarget> check_delete_target(std::span<const fs::path> roots,
                                             const fs::path& path) {
  const auto shown = storage::path_text(path);
  // Compared name by name, so a file called `a..b` passes while `/data/../x` is refused.
  if (!path.is_absolute() ||
      std::ranges::any_of(path, [](const fs::path& name) { return name == ".."; })) {
    return std::unexpected(removal_unsafe_path_text(shown));
  }
  std::error_code error;
  const auto status = fs::symlink_status(path, error);
  if (error || !fs::exists(status)) {
    // A missing entry can come back as a status without an error; one is filled in so that the
    // refusal text has a reason to show.
    if (!error) {
      error = std::make_error_code(std::errc::no_such_file_or_directory);
    }
    return std::unexpected(removal_missing_text(shown, error.message()));
  }
  // Has to come before `canonical`, which follows links and would leave only the place the link
  // leads to.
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
    // The inequality keeps an allowed root itself from being removed. The first root that contains
    // the path wins, so the order of `roots` decides which folder the removal starts from when
    // they nest.
    if (canonical != canonical_root && core::path_within(canonical, canonical_root)) {
      return DeleteTarget{.canonical = std::move(canonical), .root = std::move(canonical_root)};
    }
  }
  return std::unexpected(removal_outside_text(shown));
}

TextResult<RemovalOutcome> remove_tree(std::span<const fs::path> roots, const fs::path& path,
                                       const RemovalHooks& hooks) {
  auto target = TRY(check_delete_target(roots, path));
  const auto before = tree_size(target.canonical);
  struct stat info {};
  // Decided once for all attempts. If `lstat` fails the path is treated as a single entry, and a
  // missing one then ends as removed.
  const bool as_folder = ::lstat(target.canonical.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  bool complete = false;
  for (const auto pause : kRetryPauses) {
    // The second test runs only after a failed attempt: whatever the error was, a path that can no
    // longer be seen ends the retries.
    if (!remove_once(target, as_folder, hooks) || !storage::metadata_readable(target.canonical)) {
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
  const auto after = tree_size(target.canonical);
  // The counts are unsigned, so a tree that grew meanwhile must not wrap round: 5000 bytes before
  // and 1200 after give 3800, 1200 before and 5000 after give 0.
  outcome.bytes = before.bytes > after.bytes ? before.bytes - after.bytes : 0;
  outcome.files = before.files > after.files ? before.files - after.files : 0;
  collect_leftovers(target.canonical, outcome.leftovers);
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
  return folder ? size_in(folder.get()) : TreeSize{};
}

void collect_leftovers(const fs::path& path, std::vector<std::string>& list) {
  // The limit applies to the whole list, including what the caller had already put in it.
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
    leftovers_in(folder.get(), path, list);
  }
}

}  // namespace zorvik::store
