// The two folders the deletion and the clean-up work in, resolved together.
#pragma once

#include "storage/text_result.hpp"

#include <filesystem>

namespace zorvik::store {

struct StorageRoots {
  std::filesystem::path data_dir;
  std::filesystem::path projects_root;
};

// The data folder and the projects root, or the first one's resolution text.
storage::TextResult<StorageRoots> storage_roots();

}  // namespace zorvik::store
