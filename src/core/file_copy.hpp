// The one loop that copies a file's content: from an open source into a target opened by name
// below a folder, never through a link, in pieces. What becomes of the finished copy (its times,
// its permissions, a flush, the close) is the caller's, as is removing a target after a failure.
#pragma once

#include "core/unique_fd.hpp"

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string_view>
#include <system_error>

namespace zorvik::core {

// Which step of a copy failed, so callers can word the failure in their own language.
enum class CopyStep {
  create = 1,  // opening the target
  read,        // reading the source
  write,       // writing the target
};

struct CopyError {
  CopyStep step = CopyStep::write;
  std::error_code error;
};

struct CopyOptions {
  bool replace = false;  // an existing target is truncated; else the target must be new
  unsigned mode = 0666;  // the permissions of a target made by the copy, less the umask
  std::size_t piece_bytes = 128 * 1024;              // read and written at most this at a time
  std::function<void(std::uint64_t)> on_piece = {};  // told each piece's length once written
};

// Opens `name` below the open folder `folder_fd` (`AT_FDCWD` for a path) for writing, refusing a
// link at that name, and copies into it what `from_fd` holds from its position to its end.
// Answers the open target, or the step that failed with the operating system's error.
std::expected<UniqueFd, CopyError> copy_into_file(int from_fd, int folder_fd,
                                                  const std::filesystem::path& name,
                                                  const CopyOptions& options);

// Writes all of `bytes` to `fd`, again after an interruption or a short write; a write that
// takes nothing fails with EIO.
std::error_code write_all(int fd, std::string_view bytes);

}  // namespace zorvik::core
