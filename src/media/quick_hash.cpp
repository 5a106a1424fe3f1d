#include "media/quick_hash.hpp"

#include "core/sha256.hpp"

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

class OpenFile {
 public:
  explicit OpenFile(const std::filesystem::path& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  ~OpenFile() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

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

std::expected<std::uint64_t, std::error_code> file_size(int fd) {
  struct stat metadata {};
  if (::fstat(fd, &metadata) != 0) {
    return std::unexpected(last_error());
  }
  return static_cast<std::uint64_t>(metadata.st_size);
}

}  // namespace

std::expected<std::string, std::error_code> quick_file_hash(const std::filesystem::path& path) {
  const OpenFile file(path);
  if (file.fd() < 0) {
    return std::unexpected(last_error());
  }
  const auto size = file_size(file.fd());
  if (!size) {
    return std::unexpected(size.error());
  }
  SizedDigest digest(file.fd(), *size);
  if (const auto error = digest.feed(0, std::min(*size, kQuickHashBlockBytes))) {
    return std::unexpected(error);
  }
  if (*size > kQuickHashBlockBytes) {
    const std::uint64_t tail = std::min(*size - kQuickHashBlockBytes, kQuickHashBlockBytes);
    if (const auto error = digest.feed(*size - tail, tail)) {
      return std::unexpected(error);
    }
  }
  return digest.hex16();
}

std::expected<std::optional<std::string>, std::error_code> middle_block_hash(
    const std::filesystem::path& path) {
  const OpenFile file(path);
  if (file.fd() < 0) {
    return std::unexpected(last_error());
  }
  const auto size = file_size(file.fd());
  if (!size) {
    return std::unexpected(size.error());
  }
  if (*size <= 2 * kQuickHashBlockBytes) {
    return std::optional<std::string>();
  }
  const std::uint64_t middle = *size - 2 * kQuickHashBlockBytes;
  const std::uint64_t length = std::min(middle, kQuickHashBlockBytes);
  SizedDigest digest(file.fd(), *size);
  if (const auto error = digest.feed(kQuickHashBlockBytes + (middle - length) / 2, length)) {
    return std::unexpected(error);
  }
  return std::optional<std::string>(digest.hex16());
}

}  // namespace zorvik::media
