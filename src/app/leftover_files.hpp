// What hard-killed earlier runs left of their temporary files: the program's own temporary names
// (`core/program_files.hpp`) whose writer is gone, in the data folder, the cache folder and each
// project, removed at start-up.
#pragma once

#include <cstddef>
#include <filesystem>

namespace zorvik::app {

// Sweeps the data folder and its folders of the program's list, the cache folder (when given)
// and its folders, the projects root and every folder of each project (never through a link
// inside one); answers how many files were removed.
std::size_t remove_leftover_temp_files(const std::filesystem::path& data_folder,
                                       const std::filesystem::path& projects_root,
                                       const std::filesystem::path& cache_folder = {});

// Resolves the folders and sweeps them on the blocking pool, so that start-up does not wait for
// the disk; the staging folders of a storage move that died go first
// (`storage::remove_dead_move_staging`).
void start_leftover_temp_sweep();

}  // namespace zorvik::app
