// The one path guard: whatever is reached below a root folder is opened relative to that
// folder's descriptor, so it stays below the root even when names on the way are swapped for
// links after a check. A link that stays below the root is followed; one that leads out (or an
// absolute one) is refused with `std::errc::cross_device_link`, as is a ".." name.
#pragma once

#include "core/unique_fd.hpp"

#include <expected>
#include <filesystem>
#include <system_error>

namespace zorvik::core {

// True when `child` begins with every component of `parent` (equal paths included). Purely
// lexical: callers compare canonical forms, or confirm with the openers below.
bool path_within(const std::filesystem::path& child, const std::filesystem::path& parent);

// Opens `rel` (relative, names separated by "/") below the open folder `root_fd` with the
// `openat` flags and mode given. The kernel resolves it beneath the root (openat2 with
// RESOLVE_BENEATH); where the kernel lacks that, the walk is made one name at a time and no link
// is followed at all. Any other failure is the operating system's own error.
std::expected<UniqueFd, std::error_code> open_beneath(int root_fd, const std::filesystem::path& rel,
                                                      int flags, unsigned mode = 0);

// The same, following no link at all on the way, not even one that stays below the root (a link
// there is ELOOP, or EXDEV from the walk): for a file checked by its real path, which has none,
// so a link swapped in after the check is refused rather than followed. No O_CREAT.
std::expected<UniqueFd, std::error_code> open_beneath_without_links(
    int root_fd, const std::filesystem::path& rel, int flags);

// The folder `rel` below the open folder `root_fd`, opened as O_PATH; with `create`, each
// missing folder on the way is made first, inside the folder already reached.
std::expected<UniqueFd, std::error_code> open_folder_beneath(int root_fd,
                                                             const std::filesystem::path& rel,
                                                             bool create);

// A file or folder shown to lie below a root, opened through the root's descriptor.
struct OpenedInside {
  UniqueFd fd;
  std::filesystem::path path;  // canonical
};

enum class InsideRefusal {
  missing = 1,  // the root or the path does not resolve (or vanished while it was opened)
  outside,      // it resolves to the root itself or to somewhere not below it
};

// Resolves `path` (links followed) and opens it with `flags` through the canonical `root`, so a
// name replaced by a link leading out between the two steps is refused too.
std::expected<OpenedInside, InsideRefusal> open_inside(const std::filesystem::path& root,
                                                       const std::filesystem::path& path,
                                                       int flags);

// Tests only: resolves as a kernel without openat2 does (walking with O_NOFOLLOW, so every link
// below the root is refused), to exercise that path on a kernel that has it.
void use_nofollow_walk_for_testing(bool on);

}  // namespace zorvik::core
