// Listing every file below a folder, for the features that take a whole folder in at once.
#pragma once

#include <filesystem>
#include <vector>

namespace zorvik::files {

// Every path below `folder` that is not a folder, depth first in listing order. Links to folders
// are followed, except one that leads back to a folder being walked, so a cycle ends. Never
// fails.
std::vector<std::filesystem::path> walk_files(const std::filesystem::path& folder);

}  // namespace zorvik::files
