/*
 * Opens a file, checks on the open descriptor that it is a regular one, and reads it under a
 * limit. `read_file` and `read_file_at` share `read_opened`, which joins `open_regular_file` to
 * `read_open_file`. `read_file_head` opens the same way but has its own loop, because a longer
 * file is cut there, not refused.
 */
#include "core/read_file.hpp"

#include "core/quiet_fs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace zorvik::core {
namespace {

class FileReadCategory final : public std::error_category {
 public:
  const char* name() const noexcept override { return "file read"; }
  std::string message(int value) const override {
    switch (static_cast<FileReadRefusal>(value)) {
      case FileReadRefusal::not_regular:
        return "not a regular file";
      case FileReadRefusal::too_large:
        return "file too large";
    }
    // An error code carries a plain int, so a value outside the enum can arrive and ends up here.
    return "unknown file read failure";
  }
};

}  // namespace

const std::error_category& file_read_category() {
  // Categories compare by address, so there must be one instance for `is_missing_or_unusable` to
  // recognise this reader's refusals.
  static const FileReadCategory category;
  return category;
}

// Found by the conversion of a `FileReadRefusal` to `std::error_code`, which the
// `is_error_code_enum` specialisation in the header switches on.
std::error_code make_error_code(FileReadRefusal refusal) {
  return {static_cast<int>(refusal), file_read_category()};
}

bool is_missing_or_unusable(const std::error_code& error) {
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory ||
         error.category() == file_read_category();
}

std::expected<UniqueFd, std::error_code> open_regular_file(int folder_fd,
                                                           const std::filesystem::path& path,
                                                           LastLink last_link) {
  // O_NONBLOCK: opening a named pipe with no writer, or a device, answers at once instead of
  // waiting; it changes nothing for a regular file, the only kind read on.
  int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
  if (last_link == LastLink::refuse) {
    // Concerns the last name only; links among the folders before it are still followed.
    flags |= O_NOFOLLOW;
  }
  UniqueFd file(::openat(folder_fd, path.c_str(), flags));
  if (!file) {
    // Read before any other call can overwrite `errno`. A link refused by O_NOFOLLOW shows up as
    // ELOOP, which is turned into `not_regular`.
    const auto error = last_os_error();
    return std::unexpected(error == std::errc::too_many_symbolic_link_levels
                               ? make_error_code(FileReadRefusal::not_regular)
                               : error);
  }
  struct stat info {};
  // Asks the descriptor, not the path, so the answer holds for the very file that will be read
  // even if the name is replaced meanwhile.
  if (::fstat(file.get(), &info) != 0) {
    return std::unexpected(last_os_error());
  }
  // A folder keeps the system's own word for it, as a read of one would have said.
  if (S_ISDIR(info.st_mode)) {
    return std::unexpected(std::make_error_code(std::errc::is_a_directory));
  }
  if (!S_ISREG(info.st_mode)) {
    return std::unexpected(make_error_code(FileReadRefusal::not_regular));
  }
  return file;
}

namespace {

std::expected<std::string, std::error_code> read_opened(int folder_fd,
                                                        const std::filesystem::path& name,
                                                        std::uint64_t max_bytes,
                                                        LastLink last_link) {
  auto file = open_regular_file(folder_fd, name, last_link);
  if (!file) {
    return std::unexpected(file.error());
  }
  return read_open_file(file->get(), max_bytes);
}

}  // namespace

std::expected<std::string, std::error_code> read_open_file(int fd, std::uint64_t max_bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    return std::unexpected(last_os_error());
  }
  // Refuses before anything is allocated or read; a size equal to `max_bytes` passes. The size is
  // the whole file's, whatever the current offset, so a file over the limit is refused even when
  // less of it remains.
  if (static_cast<std::uint64_t>(std::max<off_t>(info.st_size, 0)) > max_bytes) {
    return std::unexpected(make_error_code(FileReadRefusal::too_large));
  }
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::array<char, 65536> buffer{};
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // A signal came before any byte was read, so nothing is lost by trying again.
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::unexpected(last_os_error());
    }
    if (got == 0) {
      return bytes;
    }
    // The size seen at the start is no promise: a file that grows meanwhile is held to the cap
    // too (and files of /proc say 0).
    if (static_cast<std::uint64_t>(got) > max_bytes - bytes.size()) {
      return std::unexpected(make_error_code(FileReadRefusal::too_large));
    }
    // Only a chunk that fits gets here, so `bytes` never outgrows `max_bytes` and the subtraction
    // above cannot wrap: with a limit of 100 and 90 held, 10 more are kept and 11 refused.
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
}

std::expected<std::string, std::error_code> read_file_at(int folder_fd,
                                                         const std::filesystem::path& name,
                                                         std::uint64_t max_bytes) {
  return read_opened(folder_fd, name, max_bytes, LastLink::refuse);
}

std::expected<std::string, std::error_code> read_file_head(const std::filesystem::path& path,
                                                           std::size_t count, LastLink last_link) {
  auto file = open_regular_file(AT_FDCWD, path, last_link);
  if (!file) {
    return std::unexpected(file.error());
  }
  // The full `count` is allocated up front, however short the file is.
  std::string bytes(count, '\0');
  std::size_t filled = 0;
  // A read may return fewer bytes than asked for, so it goes on until `count` is reached or the
  // file ends.
  while (filled < count) {
    const ssize_t got = ::read(file->get(), bytes.data() + filled, count - filled);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got < 0) {
      return std::unexpected(last_os_error());
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  // Drops the unused zero bytes: a 3-byte file asked for 16 gives 3 bytes.
  bytes.resize(filled);
  return bytes;
}

std::expected<std::string, std::error_code> read_file(const std::filesystem::path& path,
                                                      std::uint64_t max_bytes, LastLink last_link) {
  // AT_FDCWD makes a relative path start from the current folder; an absolute one ignores it.
  return read_opened(AT_FDCWD, path, max_bytes, last_link);
}

}  // namespace zorvik::core
