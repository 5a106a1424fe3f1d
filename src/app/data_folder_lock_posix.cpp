#include "app/data_folder_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace zorvik::app {

std::expected<DataFolderLock, DataFolderLockError> DataFolderLock::acquire(
    const std::filesystem::path& data_folder, std::chrono::milliseconds wait) {
  const auto path = data_folder / kDataFolderLockName;
  // Close-on-exec: a child program that outlives the run must not keep the folder locked, and a
  // restart (an exec of the same process) locks anew.
  core::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) {
    return std::unexpected(
        DataFolderLockError{false, "cannot open " + path.string() + ": " + std::strerror(errno)});
  }
  // flock belongs to this open file, so another open of the same file (another process, or
  // this one) is refused while it is held.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      return DataFolderLock(std::move(fd));
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      return std::unexpected(
          DataFolderLockError{false, "cannot lock " + path.string() + ": " + std::strerror(errno)});
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return std::unexpected(DataFolderLockError{
          true, "another Zorvik is running on the data folder " + data_folder.string()});
    }
    // The other run ends on its own time; nothing to wake us when it does.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

}  // namespace zorvik::app
