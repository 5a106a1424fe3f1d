// Whole-file writers for the files the program owns. The target is never opened for writing:
// the bytes go to a sibling file that is renamed over the target once complete, so a reader (or
// the next start after a crash) sees either the old content or the new, never a mix.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <span>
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
// ".<name>.<pid>.<nanoseconds since 1970>.tmp" in that folder, flushes it to the disk, renames it
// over the target and flushes the folder. The process id and the nanosecond clock make the
// temporary name unique, so concurrent writers of one target never share it and the last rename
// wins. After a failure the temporary file is removed (unless removing it fails too) and the
// target keeps its previous content.
FileWriteResult write_file_replace(const std::filesystem::path& target, std::string_view bytes);

// Writes the bytes to the target's path with its extension replaced by "part" (`source.json` is
// written as `source.part`), flushes it and renames it over the target. The folder must exist.
// The ".part" name is fixed, so two writers of one target at once must be kept apart by the
// caller; `write_file_replace` has no such limit.
FileWriteResult write_atomic(const std::filesystem::path& target, std::string_view bytes);

// The temporary name `write_file_replace` uses for `target` (exposed for tests and clean-up).
std::filesystem::path replace_temp_path(const std::filesystem::path& target);

// Removes the temporary files of `write_file_replace` whose writer ended before its rename (a
// crash, a kill), which nothing else would ever remove. A file counts as left behind when the
// process id in its name belongs to no running process, or to one that started after the file
// was named (the id has been handed on); a writer that may still run keeps its file. Looks in
// `root` and in the folders below it that `below` names: relative paths of folder names where
// "*" stands for every folder at that place (`"*/media/*"`). Nothing else is walked, and no link
// below `root` is followed. Answers how many files were removed.
std::size_t remove_stale_replace_temps(const std::filesystem::path& root,
                                       std::span<const std::string_view> below = {});

}  // namespace zorvik::core
