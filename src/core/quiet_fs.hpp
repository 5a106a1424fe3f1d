// File-system questions and clean-ups whose failure the caller has no use for: an error answers
// "no" or is dropped, so a race with another process never turns into an exception.
#pragma once

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace zorvik::core {

// `errno` as an error code; read it right after the call that failed.
inline std::error_code last_os_error() {
  return {errno, std::generic_category()};
}

// Removes a file or an empty folder (a temporary file, an unfinished output); a missing entry
// and any failure are ignored.
void remove_quietly(const std::filesystem::path& path);

// Whether something exists at `path`, following links; false when it cannot be told.
bool path_exists(const std::filesystem::path& path);

// Whether `path` is a regular file, following links; false when it cannot be told.
bool is_file(const std::filesystem::path& path);

// Whether `path` is a file holding at least one byte, following links; false when it cannot be
// told (a child's output that was created ahead of the child and never written to is empty).
bool is_non_empty_file(const std::filesystem::path& path);

}  // namespace zorvik::core
