// The two folders the deletion and the clean-up work in, resolved together, and the hold that
// keeps the storage move from starting while they remove files.
#pragma once

#include "core/jobs.hpp"
#include "storage/text_result.hpp"

#include <filesystem>

namespace zorvik::store {

struct StorageRoots {
  std::filesystem::path data_dir;
  std::filesystem::path projects_root;
};

// The data folder and the projects root, or the first one's resolution text.
storage::TextResult<StorageRoots> storage_roots();

// Registers the removal as a job working in the projects root for as long as the guard lives:
// a storage move refuses to start while it runs (and rolls back if it began meanwhile), and once
// a move has begun the registration is refused with the storage-move text. No project deletion
// ever cancels it, since the root lies above every project folder.
storage::TextResult<core::JobGuard> hold_off_storage_move(
    const std::filesystem::path& projects_root);

// The opening steps every removal takes: refuse while a storage move runs, resolve the roots,
// then hold the move off for as long as the result lives.
struct HeldRoots {
  StorageRoots roots;
  core::JobGuard hold;
};
storage::TextResult<HeldRoots> begin_removal();

}  // namespace zorvik::store
