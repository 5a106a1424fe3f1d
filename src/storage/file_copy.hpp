// Putting one file's content at a second name: a hard link where the volume allows it, else a
// flushed copy that keeps the modification time. Neither end is ever reached through a link.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <system_error>

namespace zorvik::storage {

inline constexpr std::size_t kCopyPieceBytes = 1024 * 1024;

// A second name for `existing` at `link_path` (which must not exist); the operating system's
// error when the file system refuses (another volume, no hard links, too many links…).
std::error_code hard_link(const std::filesystem::path& existing,
                          const std::filesystem::path& link_path);

// Copies the regular file `from` into `to` (created or truncated) in pieces of at most
// kCopyPieceBytes, calling `on_piece` with each piece's length once it is written. The copy is
// flushed to the disk and given the source's modification time and nothing else (a time that
// cannot be set is left as it is). The operating system's error of the first step that failed;
// a source that is not a regular file fails with `invalid_argument`.
std::error_code copy_file_flushed(const std::filesystem::path& from,
                                  const std::filesystem::path& to,
                                  const std::function<void(std::uint64_t)>& on_piece);

// Flushes a folder's entries (names made, renamed or removed in it) to the disk; best effort,
// as some file systems refuse to flush a folder.
void sync_folder(const std::filesystem::path& folder);

}  // namespace zorvik::storage
