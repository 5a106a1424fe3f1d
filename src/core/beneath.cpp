#include "core/beneath.hpp"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <vector>

namespace zorvik::core {
namespace {

constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
// openat2 answers EAGAIN when a rename elsewhere raced with a ".." walk; trying again is safe.
constexpr int kRaceRetries = 8;

// Set when the kernel has no openat2 (or a sandbox forbids it), and by tests.
std::atomic<bool> walk_without_openat2{false};

std::error_code os_error(int code) {
  return {code, std::generic_category()};
}

// Refuses what can never stay below a root by its names alone.
bool leaves_by_name(const std::filesystem::path& rel) {
  if (rel.is_absolute()) {
    return true;
  }
  for (const auto& name : rel) {
    if (name == "..") {
      return true;
    }
  }
  return false;
}

// Whether links below the root are followed while they stay below it, or none at all.
enum class Links { stay_below = 1, none };

// openat2 beneath `root`; -1 with errno set. ENOSYS or EPERM switch to the walk for good.
int open_with_openat2(int root, const std::filesystem::path& rel, int flags, unsigned mode,
                      Links links) {
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
  how.mode = (flags & O_CREAT) != 0 ? mode : 0;
  how.resolve =
      RESOLVE_BENEATH | (links == Links::none ? RESOLVE_NO_SYMLINKS : 0) | RESOLVE_NO_MAGICLINKS;
  for (int attempt = 0; attempt < kRaceRetries; ++attempt) {
    const long fd = ::syscall(SYS_openat2, root, rel.c_str(), &how, sizeof how);
    if (fd >= 0) {
      return static_cast<int>(fd);
    }
    if (errno != EAGAIN && errno != EINTR) {
      break;
    }
  }
  if (errno == ENOSYS || errno == EPERM) {
    walk_without_openat2.store(true);
  }
  return -1;
}

// EXDEV when `name` in `parent` is a link (the reason an O_NOFOLLOW open failed).
void name_links_out(int parent, const std::filesystem::path& name) {
  const int reason = errno;
  struct stat info {};
  errno = ::fstatat(parent, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode)
              ? EXDEV
              : reason;
}

// One name at a time, never through a link: the way without openat2. -1 with errno set.
int open_by_walk(int root, const std::filesystem::path& rel, int flags, unsigned mode) {
  std::vector<std::filesystem::path> names;
  for (const auto& name : rel) {
    if (!name.empty() && name != ".") {
      names.push_back(name);
    }
  }
  UniqueFd folder(::fcntl(root, F_DUPFD_CLOEXEC, 0));
  if (!folder) {
    return -1;
  }
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    UniqueFd next(::openat(folder.get(), names[i].c_str(), kFolderFlags | O_NOFOLLOW));
    if (!next) {
      name_links_out(folder.get(), names[i]);
      return -1;
    }
    folder = std::move(next);
  }
  if (names.empty()) {
    return ::openat(folder.get(), ".", flags | O_CLOEXEC);
  }
  const auto& last = names.back();
  const int fd = ::openat(folder.get(), last.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) {
    if (errno == ELOOP || errno == ENOTDIR) {
      name_links_out(folder.get(), last);
    }
    return -1;
  }
  // O_PATH with O_NOFOLLOW opens a link itself rather than failing on it.
  struct stat info {};
  if ((flags & O_PATH) != 0 && ::fstat(fd, &info) == 0 && S_ISLNK(info.st_mode)) {
    ::close(fd);
    errno = EXDEV;
    return -1;
  }
  return fd;
}

int open_below(int root, const std::filesystem::path& rel, int flags, unsigned mode,
               Links links = Links::stay_below) {
  if (!walk_without_openat2.load()) {
    const int fd = open_with_openat2(root, rel.empty() ? "." : rel, flags, mode, links);
    if (fd >= 0 || !walk_without_openat2.load()) {
      return fd;
    }
  }
  return open_by_walk(root, rel, flags, mode);
}

}  // namespace

bool path_within(const std::filesystem::path& child, const std::filesystem::path& parent) {
  auto c = child.begin();
  for (auto p = parent.begin(); p != parent.end(); ++p, ++c) {
    if (p->empty() && std::next(p) == parent.end()) {
      break;  // a trailing separator on the parent names the same folder
    }
    if (c == child.end() || *c != *p) {
      return false;
    }
  }
  return true;
}

std::expected<UniqueFd, std::error_code> open_beneath(int root_fd, const std::filesystem::path& rel,
                                                      int flags, unsigned mode) {
  if (leaves_by_name(rel)) {
    return std::unexpected(os_error(EXDEV));
  }
  UniqueFd fd(open_below(root_fd, rel, flags, mode));
  if (!fd) {
    return std::unexpected(os_error(errno));
  }
  return fd;
}

std::expected<UniqueFd, std::error_code> open_beneath_without_links(
    int root_fd, const std::filesystem::path& rel, int flags) {
  if (leaves_by_name(rel)) {
    return std::unexpected(os_error(EXDEV));
  }
  UniqueFd fd(open_below(root_fd, rel, flags, 0, Links::none));
  if (!fd) {
    return std::unexpected(os_error(errno));
  }
  return fd;
}

std::expected<UniqueFd, std::error_code> open_folder_beneath(int root_fd,
                                                             const std::filesystem::path& rel,
                                                             bool create) {
  if (leaves_by_name(rel)) {
    return std::unexpected(os_error(EXDEV));
  }
  UniqueFd current(::fcntl(root_fd, F_DUPFD_CLOEXEC, 0));
  if (!current) {
    return std::unexpected(os_error(errno));
  }
  // From the root each time, so a link that climbs back up but stays inside still resolves.
  std::filesystem::path prefix;
  for (const auto& name : rel) {
    if (name.empty() || name == ".") {
      continue;
    }
    prefix /= name;
    int fd = open_below(root_fd, prefix, kFolderFlags, 0);
    if (fd < 0 && errno == ENOENT && create) {
      // Made inside the folder already reached, so never anywhere else.
      if (::mkdirat(current.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
        return std::unexpected(os_error(errno));
      }
      fd = open_below(root_fd, prefix, kFolderFlags, 0);
    }
    if (fd < 0) {
      return std::unexpected(os_error(errno));
    }
    current.reset(fd);
  }
  return current;
}

std::expected<OpenedInside, InsideRefusal> open_inside(const std::filesystem::path& root,
                                                       const std::filesystem::path& path,
                                                       int flags) {
  std::error_code error;
  const auto canonical_root = std::filesystem::canonical(root, error);
  if (error) {
    return std::unexpected(InsideRefusal::missing);
  }
  auto canonical = std::filesystem::canonical(path, error);
  if (error) {
    return std::unexpected(InsideRefusal::missing);
  }
  if (canonical == canonical_root || !path_within(canonical, canonical_root)) {
    return std::unexpected(InsideRefusal::outside);
  }
  const UniqueFd root_fd(::open(canonical_root.c_str(), kFolderFlags));
  if (!root_fd) {
    return std::unexpected(InsideRefusal::missing);
  }
  auto opened = open_beneath(root_fd.get(), canonical.lexically_relative(canonical_root), flags);
  if (!opened) {
    // A name that turned into a link (or a file where a folder was) since it was resolved.
    const auto code = opened.error().value();
    return std::unexpected(code == EXDEV || code == ELOOP || code == ENOTDIR
                               ? InsideRefusal::outside
                               : InsideRefusal::missing);
  }
  return OpenedInside{std::move(*opened), std::move(canonical)};
}

void use_nofollow_walk_for_testing(bool on) {
  walk_without_openat2.store(on);
}

}  // namespace zorvik::core
