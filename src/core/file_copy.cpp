/*
 * Copies through one heap buffer, reading a piece and then handing it to the write loop until all
 * of it is on the target. Each failure carries the step it happened in; returning early closes the
 * target through its UniqueFd but leaves the partly written file in place.
 */
#include "core/file_copy.hpp"

#include "core/quiet_fs.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

namespace zorvik::core {

std::expected<UniqueFd, CopyError> copy_into_file(int from_fd, int folder_fd,
                                                  const std::filesystem::path& name,
                                                  const CopyOptions& options) {
  // O_EXCL makes an existing name fail with EEXIST instead of being overwritten.
  const int existing = options.replace ? O_TRUNC : O_EXCL;
  UniqueFd target(::openat(folder_fd, name.c_str(),
                           O_WRONLY | O_CREAT | existing | O_NOFOLLOW | O_CLOEXEC, options.mode));
  if (!target) {
    return std::unexpected(CopyError{CopyStep::create, last_os_error()});
  }
  // A piece size of 0 becomes 1; a zero-length read would return 0 and pass for the end of the
  // file.
  const std::size_t piece_bytes = std::max<std::size_t>(options.piece_bytes, 1);
  const auto buffer = std::make_unique_for_overwrite<char[]>(piece_bytes);
  for (;;) {
    const ssize_t got = ::read(from_fd, buffer.get(), piece_bytes);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::unexpected(CopyError{CopyStep::read, last_os_error()});
    }
    if (got == 0) {
      return target;
    }
    const auto piece = static_cast<std::size_t>(got);
    if (const auto error = write_all(target.get(), {buffer.get(), piece})) {
      return std::unexpected(CopyError{CopyStep::write, error});
    }
    if (options.on_piece) {
      options.on_piece(piece);
    }
  }
}

std::error_code write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return last_os_error();
    }
    if (count == 0) {
      return std::make_error_code(std::errc::io_error);
    }
    // A short write keeps the rest: of 131072 bytes with 100000 taken, the last 31072 go next.
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return {};
}

}  // namespace zorvik::core
