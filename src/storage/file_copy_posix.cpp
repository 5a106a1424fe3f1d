#include "storage/file_copy.hpp"

#include "core/file_copy.hpp"
#include "core/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace zorvik::storage {
namespace {

std::error_code last_error() {
  return {errno, std::generic_category()};
}

// Zero and the largest value are what a file system reports when it keeps no time.
bool keepable_time(const struct timespec& time) {
  return (time.tv_sec != 0 || time.tv_nsec != 0) && time.tv_sec != static_cast<time_t>(-1) &&
         time.tv_sec != std::numeric_limits<time_t>::max();
}

}  // namespace

std::error_code hard_link_at(int from_folder, const std::filesystem::path& name, int to_folder) {
  // Without AT_SYMLINK_FOLLOW a link at `name` is linked itself, never what it points to.
  if (::linkat(from_folder, name.c_str(), to_folder, name.c_str(), 0) != 0) {
    return last_error();
  }
  return {};
}

std::error_code copy_file_at(int from_folder, const std::filesystem::path& name, int to_folder,
                             const std::function<void(std::uint64_t)>& on_piece) {
  // O_NONBLOCK keeps a pipe swapped in for the file from stalling the open; regular files read
  // the same either way.
  const core::UniqueFd in(
      ::openat(from_folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (!in) {
    return last_error();
  }
  struct stat source {};
  if (::fstat(in.get(), &source) != 0) {
    return last_error();
  }
  if (!S_ISREG(source.st_mode)) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  // A new file, private to the user until it has the source's mode.
  const auto out = core::copy_into_file(
      in.get(), to_folder, name,
      {.replace = false, .mode = 0600, .piece_bytes = kCopyPieceBytes, .on_piece = on_piece});
  if (!out) {
    return out.error().error;
  }
  // The mode exactly as the source has it, as a hard link would keep it, whatever the umask.
  if (::fchmod(out->get(), source.st_mode & 0777) != 0) {
    return last_error();
  }
  if (keepable_time(source.st_mtim)) {
    const struct timespec times[2] = {{.tv_sec = 0, .tv_nsec = UTIME_OMIT}, source.st_mtim};
    ::futimens(out->get(), times);  // a time that cannot be set is left as the copy made it
  }
  return {};
}

std::error_code sync_file_system(int folder_fd) {
  if (::syncfs(folder_fd) != 0) {
    return last_error();
  }
  return {};
}

}  // namespace zorvik::storage
