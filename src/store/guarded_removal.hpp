// The one guarded removal of the project deletion and the clean-up: a path is removed only when
// it is absolute, free of "..", not a link, and resolves strictly inside one of the folders the
// caller allows. The removal works through descriptors opened below that folder and never enters
// a link (`core/folder_walk.hpp`), so no depth of the tree stops it; it is retried with growing
// pauses, and what stays is reported rather than raised.
#pragma once

#include "storage/text_result.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace zorvik::store {

using storage::TextResult;

// At most this many remaining paths are reported for one removed path.
inline constexpr std::size_t kMaxLeftovers = 20;

struct TreeSize {
  std::uint64_t bytes = 0;
  std::uint64_t files = 0;
};

struct RemovalOutcome {
  std::vector<std::string> leftovers;  // paths still there after the last attempt
  std::uint64_t bytes = 0;             // removed
  std::uint64_t files = 0;             // removed
};

// Where a test steps in; the running program passes none.
struct RemovalHooks {
  // Each pause between two attempts; without it the thread sleeps.
  std::function<void(std::chrono::milliseconds)> pause;
  // Before each entry is unlinked, with its path: an error makes that unlink fail with it, as
  // when another program holds the file.
  std::function<std::error_code(const std::filesystem::path&)> before_unlink;
};

struct DeleteTarget {
  std::filesystem::path canonical;  // the path's real place
  std::filesystem::path root;       // the canonical allowed folder it lies in
};

// The checks, in order, each with its refusal text: absolute without "..", present (links not
// followed), not a link, resolvable, strictly inside one of `roots` (compared in canonical form;
// a root that does not resolve is skipped).
TextResult<DeleteTarget> check_delete_target(std::span<const std::filesystem::path> roots,
                                             const std::filesystem::path& path);

// Removes `path` after `check_delete_target`: a real folder with everything in it (links inside
// are removed as links), anything else as one entry. Up to six attempts with pauses of 150 to
// 900 ms between them; a path that is gone after a failed attempt counts as removed. Answers
// what was removed and what stayed, or the check's refusal.
TextResult<RemovalOutcome> remove_tree(std::span<const std::filesystem::path> roots,
                                       const std::filesystem::path& path,
                                       const RemovalHooks& hooks = {});

// Bytes and files below `path` (itself included), never through a link: a link counts nothing,
// as does anything that cannot be read.
TreeSize tree_size(const std::filesystem::path& path);

// Appends the files and links at or below `path` to `list` until it holds `kMaxLeftovers`.
void collect_leftovers(const std::filesystem::path& path, std::vector<std::string>& list);

}  // namespace zorvik::store
