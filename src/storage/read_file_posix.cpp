/*
 * Reads a file to its end in chunks and returns either all of its bytes or the error code of the
 * call that failed, never a partial content. The path version is the folder version with AT_FDCWD,
 * so a relative path starts at the current directory.
 */
#include "storage/read_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace zorvik::storage {

std::expected<std::string, std::error_code> read_whole_file(const std::filesystem::path& path) {
  return read_whole_file_at(AT_FDCWD, path, 0);
}

std::expected<std::string, std::error_code> read_whole_file_at(int folder,
                                                               const std::filesystem::path& name,
                                                               int flags) {
  const int fd = ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | flags);
  if (fd < 0) {
    return std::unexpected(std::error_code(errno, std::generic_category()));
  }
  std::string bytes;
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        // A signal arrived before any byte was read, so nothing is lost by reading again.
        continue;
      }
      // Taken before close, which may overwrite errno.
      const std::error_code error(errno, std::generic_category());
      ::close(fd);
      return std::unexpected(error);
    }
    if (got == 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

}  // namespace zorvik::storage
