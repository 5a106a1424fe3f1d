/*
 * Turns a path into an open descriptor for a regular file below a root, and reads from such
 * descriptors. `open_checked_file` resolves both paths, compares them, then walks down from "/" to
 * the root and from there to the file, so each open starts at a descriptor already held. The type
 * and size come from the opened descriptor rather than from the name.
 */
#include "core/checked_file.hpp"

#include "core/beneath.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zorvik::core {
namespace {

// `O_PATH` gives a descriptor that only marks a place in the tree, so the folders need no read
// permission.
constexpr int kFolderFlags = O_PATH | O_DIRECTORY;

}  // namespace

std::expected<CheckedFile, CheckedFileRefusal> open_checked_file(
    const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code error;
  const auto real_root = std::filesystem::canonical(root, error);
  if (error) {
    return std::unexpected(CheckedFileRefusal::missing);
  }
  auto real = std::filesystem::canonical(path, error);
  if (error) {
    return std::unexpected(CheckedFileRefusal::missing);
  }
  if (real == real_root || !path_within(real, real_root)) {
    return std::unexpected(CheckedFileRefusal::outside);
  }
  // Neither the root's real path nor the file's below it holds a link, so the opens follow none:
  // whatever was swapped in since the resolution above is refused, and what opens is inside.
  const UniqueFd top(::open("/", kFolderFlags | O_CLOEXEC));
  if (!top) {
    return std::unexpected(CheckedFileRefusal::missing);
  }
  const auto root_fd =
      open_beneath_without_links(top.get(), real_root.relative_path(), kFolderFlags);
  if (!root_fd) {
    return std::unexpected(CheckedFileRefusal::missing);
  }
  // The path is made relative to the root, so a root /a/b and a file /a/b/c/d open "c/d" from the
  // root's descriptor.
  auto file = open_beneath_without_links(root_fd->get(), real.lexically_relative(real_root),
                                         O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (!file) {
    const int code = file.error().value();
    // These codes mean the path no longer has the link-free shape it resolved to; other failures
    // count as missing.
    return std::unexpected(code == EXDEV || code == ELOOP || code == ENOTDIR
                               ? CheckedFileRefusal::outside
                               : CheckedFileRefusal::missing);
  }
  CheckedFile checked{std::move(*file), std::move(real), {}};
  if (::fstat(checked.fd.get(), &checked.info) != 0) {
    return std::unexpected(CheckedFileRefusal::missing);
  }
  if (!S_ISREG(checked.info.st_mode)) {
    return std::unexpected(CheckedFileRefusal::not_regular);
  }
  // A child inherits it under its own number, which must not be one of the standard streams.
  if (checked.fd.get() <= STDERR_FILENO) {
    UniqueFd moved(::fcntl(checked.fd.get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1));
    if (!moved) {
      return std::unexpected(CheckedFileRefusal::missing);
    }
    checked.fd = std::move(moved);
  }
  return checked;
}

std::filesystem::path descriptor_path(int fd) {
  return std::filesystem::path("/proc/self/fd") / std::to_string(fd);
}

std::expected<std::string, std::error_code> read_head_at(int fd, std::size_t count) {
  std::string bytes(count, '\0');
  std::size_t filled = 0;
  // One read may return less than asked. With `count` 16 and a 10-byte file, the first pass may
  // fill 10, the next gets 0 and the text is cut to 10.
  while (filled < count) {
    const ssize_t got =
        ::pread(fd, bytes.data() + filled, count - filled, static_cast<off_t>(filled));
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::unexpected(std::error_code(errno, std::generic_category()));
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace zorvik::core
