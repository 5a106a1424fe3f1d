// The two folders the deletion and the clean-up work in, resolved together, and the hold that
// keeps the storage move from starting while they remove files.
#pragma once

#include "storage/move_flag.hpp"
#include "storage/text_result.hpp"

#include <filesystem>

namespace zorvik::store {

struct StorageRoots {
  std::filesystem::path data_dir;
  std::filesystem::path projects_root;
};

// The data folder and the projects root, or the first one's resolution text.
storage::TextResult<StorageRoots> storage_roots();

// The opening steps every removal takes: the hold of a write into the projects root (refused
// with the storage-move text while a move runs), then the roots. Removing files from the projects
// root is writing there: for as long as the result lives, a move that begins waits for the
// removal to end before it stages anything, as it waits for every other write.
struct HeldRoots {
  StorageRoots roots;
  storage::ProjectWriteHold hold;
};
storage::TextResult<HeldRoots> begin_removal();

}  // namespace zorvik::store
