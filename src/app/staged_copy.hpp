// The copy step of the data-folder migration: one folder tree copied below a new folder, regular
// files hard-linked where the file system allows it. Kept apart because it speaks POSIX.
#pragma once

#include <cstdint>
#include <filesystem>
#include <system_error>
#include <vector>

namespace zorvik::app {

struct StagedCopy {
  std::uint64_t files = 0;  // every regular file placed into the copy
  // Relative paths of the JSON files small enough to re-point, in the order they were found.
  std::vector<std::filesystem::path> json_files;
};

// Copies the folder `from` (links followed for it alone) into the new folder `to` (created 0700,
// which must not exist yet). Below `from`, links of any kind are skipped and never followed;
// folders are recreated with their permission bits; a regular file is hard-linked, or copied
// with its permission bits and times when linking fails. JSON files up to
// `max_json_bytes` are always copied, never linked, so that nothing written into the copy later
// can reach the original. The first operating-system error ends the copy.
std::error_code copy_tree_staged(const std::filesystem::path& from, const std::filesystem::path& to,
                                 std::uintmax_t max_json_bytes, StagedCopy& copy);

// Whether the name ends in ".json" in any letter case.
bool has_json_extension(const std::filesystem::path& name);

// Flushes the file system that holds `folder` to the disk.
std::error_code sync_file_system_of(const std::filesystem::path& folder);

}  // namespace zorvik::app
