// What hard-killed runs left of their temporary files, which nothing else would ever remove: the
// program's own temporary names (`core/program_files.hpp`) whose writer is gone, removed at
// start-up.
#pragma once

#include "core/program_files.hpp"

#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>

namespace zorvik::core {

// Sweeps `root`, the folders that `within` leads to from it ("*" for each folder there, empty for
// none) and the folders of `folders` below each of those. Only regular files with one of the
// program's temporary names are removed (a name that carries a time must fit the file's last
// write, as the writer's own names do), and only when their writer cannot still be running: no
// process has the id in the name, or the one that has it started clearly after the file was
// named (ids are handed on, above all after a restart). Nothing else is walked, and no link below
// `root` is followed, not even one that stays inside. Answers how many files were removed.
std::size_t remove_stale_temp_files(const std::filesystem::path& root,
                                    std::span<const ProgramFolder> folders,
                                    std::string_view within = {});

// Sweeps the folder `top` (a link there is followed: it is the folder swept) and every folder
// below it down to `max_depth` names, never through a link below it. The per-process output names
// count only in the folders that `folders` marks as holding them ("*" for any one name); the
// program's other temporary names anywhere. Answers how many files were removed.
std::size_t remove_stale_temp_files_in_tree(const std::filesystem::path& top,
                                            std::span<const ProgramFolder> folders,
                                            std::size_t max_depth);

}  // namespace zorvik::core
