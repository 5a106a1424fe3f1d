#include "ai/agent/image_attachments.hpp"

#include "ai/ai_error.hpp"
#include "core/base64.hpp"
#include "files/path_guard.hpp"
#include "media/image_checks.hpp"
#include "storage/paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace zorvik::ai {

namespace {

AiErrorKind refuse(std::string_view message) {
  return invalid_request_kind(message);
}

std::optional<std::string_view> media_type_for_extension(std::string_view extension) {
  if (extension == "jpg" || extension == "jpeg") {
    return "image/jpeg";
  }
  if (extension == "png") {
    return "image/png";
  }
  if (extension == "webp") {
    return "image/webp";
  }
  return std::nullopt;
}

// Owns one file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  void reset() {
    if (fd_ >= 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  int fd_;
};

// Opens `relative` (plain names, no links) under the folder `root_fd` for reading, refusing to
// follow a link at any step. The error is the errno of the step that failed.
std::expected<Descriptor, int> open_beneath(int root_fd, const std::filesystem::path& relative) {
  std::vector<std::string> names;
  for (const auto& part : relative) {
    names.push_back(part.string());
  }
  if (names.empty()) {
    return std::unexpected(ENOENT);
  }
  Descriptor folder;
  int at = root_fd;
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    Descriptor next(::openat(at, names[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.valid()) {
      return std::unexpected(errno);
    }
    folder = std::move(next);
    at = folder.get();
  }
  // Non-blocking, so that a FIFO given a picture's name cannot hold the call at open.
  Descriptor file(::openat(at, names.back().c_str(),
                           O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file.valid()) {
    return std::unexpected(errno);
  }
  return file;
}

// Reads at most `limit` + 1 bytes, so that a file grown past the limit after its size was
// checked is still caught.
std::expected<std::string, int> read_capped(int fd, std::uint64_t limit) {
  std::string bytes;
  char buffer[65536];
  while (bytes.size() <= limit) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return std::unexpected(errno);
    }
    if (got == 0) {
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return bytes;
}

struct CanonicalRoot {
  std::filesystem::path path;
  Descriptor fd;
};

AiKindResult<LoadedImage> load_one(const std::string& listed, const CanonicalRoot& root,
                                   std::uint64_t& total_bytes) {
  const std::filesystem::path path(listed);
  if (!path.is_absolute()) {
    return std::unexpected(refuse(texts::kImageNotAbsolute));
  }
  const auto media_type = media_type_for_extension(files::path_ext_lower(path));
  if (!media_type) {
    return std::unexpected(refuse(texts::kImageBadExtension));
  }
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(path, error);
  if (error) {
    return std::unexpected(refuse(texts::kImageNotFound));
  }
  if (canonical == root.path || !storage::path_starts_with(canonical, root.path)) {
    return std::unexpected(refuse(texts::kImageOutsideProjects));
  }

  auto opened = open_beneath(root.fd.get(), canonical.lexically_relative(root.path));
  if (!opened) {
    // A name that turned into a link (or a file where a folder was) since the check above.
    if (opened.error() == ELOOP || opened.error() == ENOTDIR) {
      return std::unexpected(refuse(texts::kImageOutsideProjects));
    }
    return std::unexpected(refuse(texts::kImageNotFound));
  }
  struct stat info {};
  if (::fstat(opened->get(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::unexpected(refuse(texts::kImageUnreadable));
  }
  const auto size = static_cast<std::uint64_t>(info.st_size);
  if (size == 0 || size > kMaxImageBytes) {
    return std::unexpected(refuse(texts::kImageBadSize));
  }
  total_bytes += size;
  if (total_bytes > kMaxImagesTotalBytes) {
    return std::unexpected(refuse(texts::kImagesTotalTooLarge));
  }
  auto bytes = read_capped(opened->get(), kMaxImageBytes);
  if (!bytes) {
    return std::unexpected(refuse(texts::kImageUnreadable));
  }
  if (bytes->empty() || bytes->size() > kMaxImageBytes) {
    return std::unexpected(refuse(texts::kImageBadSize));
  }
  const auto sniffed = media::sniff_image_mime(*bytes);
  if (!sniffed) {
    return std::unexpected(refuse(texts::kNotAnImage));
  }
  if (*sniffed != *media_type) {
    return std::unexpected(refuse(texts::kImageTypeMismatch));
  }
  return LoadedImage{listed, std::string(*media_type), core::base64_encode(*bytes)};
}

}  // namespace

AiKindResult<std::vector<LoadedImage>> load_image_attachments(
    const std::vector<std::string>& paths, const std::filesystem::path& projects_root) {
  if (paths.size() > kMaxImagesPerMessage) {
    return std::unexpected(refuse(texts::kTooManyImages));
  }
  std::vector<LoadedImage> images;
  if (paths.empty()) {
    return images;
  }
  std::error_code error;
  CanonicalRoot root{std::filesystem::canonical(projects_root, error), Descriptor()};
  if (error) {
    return std::unexpected(refuse(texts::kNoProjectsRoot));
  }
  root.fd = Descriptor(::open(root.path.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root.fd.valid()) {
    return std::unexpected(refuse(texts::kNoProjectsRoot));
  }
  std::uint64_t total_bytes = 0;
  images.reserve(paths.size());
  for (const auto& path : paths) {
    auto image = load_one(path, root, total_bytes);
    if (!image) {
      return std::unexpected(std::move(image.error()));
    }
    images.push_back(std::move(*image));
  }
  return images;
}

}  // namespace zorvik::ai
