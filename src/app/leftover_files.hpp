// What hard-killed earlier runs left of their whole-file writes: the temporary files of
// `core::write_file_replace` in the data folder and under the projects root, removed at start-up.
#pragma once

#include <cstddef>
#include <filesystem>

namespace zorvik::app {

// Sweeps the data folder, the projects root, each project folder and each imported source's
// folder (`media/<hash>`) of a project; answers how many files were removed.
std::size_t remove_leftover_temp_files(const std::filesystem::path& data_folder,
                                       const std::filesystem::path& projects_root);

// Resolves the data folder and the projects root and sweeps them on the blocking pool, so that
// start-up does not wait for the disk.
void start_leftover_temp_sweep();

}  // namespace zorvik::app
