// Whole-file writers for the files the program owns. The target is never opened for writing:
// the bytes go to a sibling file that is renamed over the target once complete, so a reader (or
// the next start after a crash) sees either the old content or the new, never a mix.
#pragma once

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zorvik::core {

// Which step failed, so callers can word the failure in their own language.
enum class FileWriteStep {
  no_parent_folder = 1,  // the target has no folder (empty path, a root); `error` is empty
  create_folder,         // creating the target's folder or its ancestors
  write,                 // creating, writing or flushing the temporary file
  replace,               // renaming the temporary file over the target
};

struct FileWriteError {
  FileWriteStep step = FileWriteStep::write;
  std::filesystem::path path;  // the file or folder the failed step worked on
  std::error_code error;

  // The operating system's own text for `error` (empty for `no_parent_folder`).
  std::string os_text() const;
};

using FileWriteResult = std::expected<void, FileWriteError>;

// Creates the target's folder and missing ancestors, writes the bytes to
// ".<name>.<pid>.<nanoseconds since 1970>.tmp" in that folder (created afresh, never through a
// link, with `permissions` less the umask), flushes it to the disk, renames it over the target
// and flushes the folder. The process id and the nanosecond clock make the temporary name
// unique, so concurrent writers of one target never share it and the last rename wins. After a
// failure the temporary file is removed (unless removing it fails too) and the target keeps its
// previous content.
FileWriteResult write_file_replace(const std::filesystem::path& target, std::string_view bytes,
                                   unsigned permissions = 0666);

// When a whole-file write reaches the disk.
enum class FileFlush {
  before_rename = 1,  // the file before its rename and the folder after it: the default
  later,  // not here: one of many files that the caller flushes together (a file system sync)
          // before anything relies on them
};

// The same inside the open folder `folder_fd` (a folder reached beneath a root, see
// `core/beneath.hpp`): `name` is a plain file name, written and renamed relative to the
// descriptor, so the write lands in that folder whatever its path leads to by now. `folder` is
// the folder's path, only to name it in errors. The folder must exist.
FileWriteResult write_file_replace_in(int folder_fd, const std::filesystem::path& folder,
                                      const std::filesystem::path& name, std::string_view bytes,
                                      unsigned permissions = 0666,
                                      FileFlush flush = FileFlush::before_rename);

// Moves a finished temporary file or folder (a download's ".part", a render, a staging folder,
// a child program's output) over `target` on the same file system in one rename, and flushes
// the target's folder so the move survives a crash. The operating system's error, or none; on
// failure `from` is left where it was for the caller to remove.
std::error_code move_into_place(const std::filesystem::path& from,
                                const std::filesystem::path& target);

// The same between two open folders, each entry named relative to its folder's descriptor
// (`AT_FDCWD` for a path). `FileFlush::later` leaves the target's folder unflushed, for a caller
// that moves many entries into one folder and flushes it once after the last.
std::error_code move_into_place_at(int from_folder_fd, const std::filesystem::path& from,
                                   int target_folder_fd, const std::filesystem::path& target,
                                   FileFlush flush = FileFlush::before_rename);

// The same, but never over an entry already there: when `target` is taken the move answers
// `std::errc::file_exists` and `from` stays where it was, so a caller that picked a free name
// ("name (2).png") can try the next one instead of silently replacing a file another writer put
// there in the meantime. On a file system without an atomic no-replace rename the move links the
// new name and removes the old one, which also never replaces (files only).
std::error_code move_into_place_new_at(int from_folder_fd, const std::filesystem::path& from,
                                       int target_folder_fd, const std::filesystem::path& target,
                                       FileFlush flush = FileFlush::before_rename);
std::error_code move_into_place_new(const std::filesystem::path& from,
                                    const std::filesystem::path& target);

// The temporary name `write_file_replace` uses for `target` (exposed for tests and clean-up;
// `core/temp_sweep.hpp` removes those that a killed writer left).
std::filesystem::path replace_temp_path(const std::filesystem::path& target);

}  // namespace zorvik::core
