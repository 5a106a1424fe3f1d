#include "media/quick_hash.hpp"

#include "core/read_file.hpp"
#include "core/sha256.hpp"
#include "core/try.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <vector>

namespace zorvik::media {
namespace {

std::error_code last_error() {
  return {errno, std::generic_category()};
}

// SHA-256 fed with the size (8 bytes, little-endian) and then byte ranges of one open file.
class SizedDigest {
 public:
  SizedDigest(int fd, std::uint64_t size) : fd_(fd) {
    std::array<char, 8> size_bytes{};
    for (std::size_t i = 0; i < size_bytes.size(); ++i) {
      size_bytes[i] = static_cast<char>(static_cast<unsigned char>(size >> (8 * i)));
    }
    sha_.update(std::string_view(size_bytes.data(), size_bytes.size()));
  }

  // Reads exactly `length` bytes at `offset`; a file that ends early is an error.
  std::error_code feed(std::uint64_t offset, std::uint64_t length) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uint64_t>(length, 1 << 16)));
    while (length > 0) {
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
      const ssize_t count = ::pread(fd_, buffer.data(), want, static_cast<off_t>(offset));
      if (count < 0) {
        if (errno == EINTR) {
          continue;
        }
        return last_error();
      }
      if (count == 0) {
        // The file shrank since its size was taken.
        return std::make_error_code(std::errc::io_error);
      }
      sha_.update(std::string_view(buffer.data(), static_cast<std::size_t>(count)));
      offset += static_cast<std::uint64_t>(count);
      length -= static_cast<std::uint64_t>(count);
    }
    return {};
  }

  // The first 16 bytes of the digest in hexadecimal.
  std::string hex16() { return sha_.hex().substr(0, 32); }

 private:
  int fd_;
  core::Sha256 sha_;
};

// The user's file (a link to one is followed), opened without blocking: a named pipe or a device
// in its place is refused at once instead of waiting for a writer that never comes.
std::expected<core::UniqueFd, std::error_code> open_media_file(const std::filesystem::path& path) {
  return core::open_regular_file(AT_FDCWD, path, core::LastLink::follow);
}

std::expected<std::uint64_t, std::error_code> file_size(int fd) {
  struct stat metadata {};
  if (::fstat(fd, &metadata) != 0) {
    return std::unexpected(last_error());
  }
  return static_cast<std::uint64_t>(metadata.st_size);
}

}  // namespace

std::expected<std::string, std::error_code> quick_file_hash(const std::filesystem::path& path) {
  const auto file = TRY(open_media_file(path));
  const auto size = TRY(file_size(file.get()));
  SizedDigest digest(file.get(), size);
  if (const auto error = digest.feed(0, std::min(size, kQuickHashBlockBytes))) {
    return std::unexpected(error);
  }
  if (size > kQuickHashBlockBytes) {
    const std::uint64_t tail = std::min(size - kQuickHashBlockBytes, kQuickHashBlockBytes);
    if (const auto error = digest.feed(size - tail, tail)) {
      return std::unexpected(error);
    }
  }
  return digest.hex16();
}

std::expected<std::optional<std::string>, std::error_code> middle_block_hash(
    const std::filesystem::path& path) {
  const auto file = TRY(open_media_file(path));
  const auto size = TRY(file_size(file.get()));
  if (size <= 2 * kQuickHashBlockBytes) {
    return std::optional<std::string>();
  }
  const std::uint64_t middle = size - 2 * kQuickHashBlockBytes;
  const std::uint64_t length = std::min(middle, kQuickHashBlockBytes);
  SizedDigest digest(file.get(), size);
  if (const auto error = digest.feed(kQuickHashBlockBytes + (middle - length) / 2, length)) {
    return std::unexpected(error);
  }
  return std::optional<std::string>(digest.hex16());
}

}  // namespace zorvik::media
