#include "files/beneath.hpp"

#include <fmt/format.h>

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace zorvik::files {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// openat2 answers EAGAIN when a rename elsewhere raced with a ".." walk; trying again is safe.
constexpr int kRaceRetries = 8;

// Set when the kernel has no openat2 (or a sandbox forbids it), and by tests.
std::atomic<bool> walk_without_openat2{false};

std::error_code os_error(int code) {
  return {code, std::generic_category()};
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = fd;
  }

 private:
  int fd_;
};

// The folder `prefix` (every name up to and including `name`) below the project: `root` is the
// project's descriptor, `parent` that of `prefix` without its last name. -1 with errno set.
int open_step(int root, int parent, const std::filesystem::path& prefix,
              const std::filesystem::path& name) {
  if (!walk_without_openat2.load()) {
    // From the project each time, so a link that climbs back up but stays inside still resolves.
    open_how how{};
    how.flags = kFolderFlags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    for (int attempt = 0; attempt < kRaceRetries; ++attempt) {
      const long fd = ::syscall(SYS_openat2, root, prefix.c_str(), &how, sizeof how);
      if (fd >= 0) {
        return static_cast<int>(fd);
      }
      if (errno != EAGAIN && errno != EINTR) {
        break;
      }
    }
    if (errno != ENOSYS && errno != EPERM) {
      return -1;
    }
    walk_without_openat2.store(true);
  }
  // Without openat2 no link is followed at all: one step at a time, never through a link.
  const int fd = ::openat(parent, name.c_str(), kFolderFlags | O_NOFOLLOW);
  if (fd < 0 && (errno == ENOTDIR || errno == ELOOP)) {
    struct stat info {};
    if (::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)) {
      errno = EXDEV;
    }
  }
  return fd;
}

}  // namespace

FolderBeneath::FolderBeneath(FolderBeneath&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

FolderBeneath& FolderBeneath::operator=(FolderBeneath&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) {
      ::close(fd_);
    }
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

FolderBeneath::~FolderBeneath() {
  if (fd_ >= 0) {
    ::close(fd_);
  }
}

std::expected<FolderBeneath, std::error_code> open_folder_beneath(
    const std::filesystem::path& project, const std::filesystem::path& rel, bool create) {
  if (rel.is_absolute()) {
    return std::unexpected(os_error(EXDEV));
  }
  const Fd root(::open(project.c_str(), kFolderFlags));
  if (root.get() < 0) {
    return std::unexpected(os_error(errno));
  }
  Fd current(::dup(root.get()));
  if (current.get() < 0) {
    return std::unexpected(os_error(errno));
  }
  std::filesystem::path prefix;
  for (const auto& name : rel) {
    if (name.empty() || name == ".") {
      continue;
    }
    if (name == "..") {
      return std::unexpected(os_error(EXDEV));
    }
    prefix /= name;
    int fd = open_step(root.get(), current.get(), prefix, name);
    if (fd < 0 && errno == ENOENT && create) {
      // Made inside the folder already reached, so never anywhere else.
      if (::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
        return std::unexpected(os_error(errno));
      }
      fd = open_step(root.get(), current.get(), prefix, name);
    }
    if (fd < 0) {
      return std::unexpected(os_error(errno));
    }
    current.reset(fd);
  }
  return FolderBeneath(current.release(), prefix.empty() ? project : project / prefix);
}

storage::TextResult<FolderBeneath> folder_beneath_or_text(const std::filesystem::path& project,
                                                          const std::filesystem::path& rel,
                                                          bool create) {
  auto folder = open_folder_beneath(project, rel, create);
  if (!folder) {
    if (folder.error() == std::errc::cross_device_link) {
      return std::unexpected(std::string(kOnlyInProject));
    }
    return std::unexpected(fmt::format("สร้างโฟลเดอร์ไม่ได้: {}", folder.error().message()));
  }
  return std::move(*folder);
}

core::AppError folder_beneath_error(const std::error_code& error, std::string_view context) {
  if (error == std::errc::cross_device_link) {
    return core::app_error_new("invalid_request", std::string(kOnlyInProject));
  }
  return core::app_error_io(context, error);
}

core::Result<std::filesystem::path> checked_folder_beneath(const std::filesystem::path& project,
                                                           const std::filesystem::path& rel,
                                                           bool create, std::string_view context) {
  auto folder = open_folder_beneath(project, rel, create);
  if (!folder) {
    return std::unexpected(folder_beneath_error(folder.error(), context));
  }
  return folder->path();
}

bool is_regular_file_in(const FolderBeneath& folder, const std::filesystem::path& name) {
  struct stat info {};
  return ::fstatat(folder.fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode);
}

std::error_code copy_file_into(const std::filesystem::path& source, const FolderBeneath& folder,
                               const std::filesystem::path& name) {
  const Fd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) {
    return os_error(errno);
  }
  struct stat info {};
  if (::fstat(in.get(), &info) != 0) {
    return os_error(errno);
  }
  Fd out(::openat(folder.fd(), name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                  0666));
  if (out.get() < 0) {
    return os_error(errno);
  }
  auto left = static_cast<std::uint64_t>(info.st_size);
  while (left > 0) {
    const ssize_t sent = ::sendfile(out.get(), in.get(), nullptr, left);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent < 0) {
      return os_error(errno);
    }
    if (sent == 0) {
      break;  // the source shrank while it was copied
    }
    left -= static_cast<std::uint64_t>(sent);
  }
  if (::close(out.release()) != 0) {
    return os_error(errno);
  }
  return {};
}

void use_nofollow_walk_for_testing(bool on) {
  walk_without_openat2.store(on);
}

}  // namespace zorvik::files
