// A file shown to lie below a root, opened once. A reader that checks a path and then opens it
// again by its name reads whatever was renamed over that name in between (a link to a file
// anywhere), so here the check and the open are one step, and every later use works from the
// descriptor: copied from it, read from it, or handed to a child program, which inherits it and
// opens it as "/proc/self/fd/N" (`descriptor_path`, `SubprocessOptions::passed_files`).
//
//   auto file = core::open_checked_file(project, requested);
//   if (!file) { ... file.error() == core::CheckedFileRefusal::outside ... }
//   copy_into_file(file->fd.get(), ...);
#pragma once

#include "core/unique_fd.hpp"

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace zorvik::core {

struct CheckedFile {
  UniqueFd fd;                 // read-only, close-on-exec, above the standard streams
  std::filesystem::path path;  // the real path (no link in it): for its name and extension
  struct stat info {};         // as the opened file said

  std::uint64_t size() const {
    return info.st_size > 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
  }
};

enum class CheckedFileRefusal {
  missing = 1,  // the root or the path does not resolve, or cannot be opened
  outside,      // it resolves to the root itself or to somewhere not below it, or a name on its
                // real path became a link (or a file where a folder was) before it was opened
  not_regular,  // a folder, a named pipe, a socket, a device
};

// Resolves `path` (links followed, so a link the root holds that leads to a file in it is that
// file, and one that leads out is refused), shows the real path lies below the real `root`, and
// opens that real path once beneath the root's descriptor following no link at all (a link
// swapped in since is refused rather than followed) and without blocking (a named pipe swapped
// in answers at once, and is refused): a regular file only.
std::expected<CheckedFile, CheckedFileRefusal> open_checked_file(const std::filesystem::path& root,
                                                                 const std::filesystem::path& path);

// The name under which a child program that inherited `fd` opens that same open file, whatever
// has been renamed over the file's own name since.
std::filesystem::path descriptor_path(int fd);

// The first `count` bytes of the open regular file `fd` (all of it when shorter), read where
// they lie, so the descriptor's offset is left as it was.
std::expected<std::string, std::error_code> read_head_at(int fd, std::size_t count);

}  // namespace zorvik::core
