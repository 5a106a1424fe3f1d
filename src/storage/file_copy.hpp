// Putting one file's content at a second name in another folder: a hard link where the volume
// allows it, else a copy that keeps the permission bits and the modification time. Both ends are
// named relative to open folders, so no depth makes a path too long, and neither is ever reached
// through a link.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <system_error>

namespace zorvik::storage {

inline constexpr std::size_t kCopyPieceBytes = 1024 * 1024;

// A second name `name` in `to_folder` for the entry `name` of `from_folder` (a name that must not
// exist there yet); the operating system's error when the file system refuses (another volume, no
// hard links, too many links…).
std::error_code hard_link_at(int from_folder, const std::filesystem::path& name, int to_folder);

// Copies the regular file `name` of `from_folder` to a new file `name` in `to_folder` in pieces of
// at most kCopyPieceBytes (core's one copy, `core::copy_into_file`), calling `on_piece` with each
// piece's length once it is written. The copy gets the source's permission bits (it is private to
// the user until then) and its modification time (a time that cannot be set is left as it is). It
// is not flushed: the caller flushes its copies together (`sync_file_system`) before it relies on
// them. The operating system's error of the first step that failed; a source that is not a
// regular file fails with `invalid_argument`.
std::error_code copy_file_at(int from_folder, const std::filesystem::path& name, int to_folder,
                             const std::function<void(std::uint64_t)>& on_piece);

// Flushes everything written to the file system that holds the open folder to the disk: one flush
// for a whole tree of files written without one.
std::error_code sync_file_system(int folder_fd);

}  // namespace zorvik::storage
