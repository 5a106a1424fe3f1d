#include "shell/update_install.hpp"

#include "core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zorvik::shell {
namespace {

std::string os_error(const char* what) {
  return std::string("the update could not be installed: ") + what + ": " + std::strerror(errno);
}

}  // namespace

std::expected<void, std::string> install_update_file(const std::filesystem::path& downloaded,
                                                     const std::filesystem::path& executable) {
  const auto folder = executable.parent_path();
  if (::access(folder.c_str(), W_OK) != 0 || ::access(executable.c_str(), W_OK) != 0) {
    return std::unexpected(std::string(kPackageManagerUpdates));
  }
  const auto temp = folder / ("." + executable.filename().string() + ".update-" +
                              std::to_string(::getpid()) + ".tmp");
  const int in = ::open(downloaded.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    return std::unexpected(os_error("open the download"));
  }
  const int out = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0755);
  if (out < 0) {
    const auto error = os_error("create the new file");
    ::close(in);
    return std::unexpected(error);
  }
  char buffer[1 << 16];
  bool ok = true;
  std::string failure;
  for (;;) {
    const ssize_t read = ::read(in, buffer, sizeof buffer);
    if (read < 0 && errno == EINTR)
      continue;
    if (read < 0) {
      ok = false;
      failure = os_error("read the download");
      break;
    }
    if (read == 0)
      break;
    for (ssize_t done = 0; done < read;) {
      const ssize_t written = ::write(out, buffer + done, static_cast<std::size_t>(read - done));
      if (written < 0 && errno == EINTR)
        continue;
      if (written < 0) {
        ok = false;
        failure = os_error("write the new file");
        break;
      }
      done += written;
    }
    if (!ok)
      break;
  }
  ::close(in);
  if (ok && (::fchmod(out, 0755) != 0 || ::fsync(out) != 0)) {
    ok = false;
    failure = os_error("finish the new file");
  }
  ::close(out);
  if (ok) {
    if (const auto moved = core::move_into_place(temp, executable)) {
      ok = false;
      errno = moved.value();
      failure = os_error("replace the executable");
    }
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return std::unexpected(failure);
  }
  return {};
}

}  // namespace zorvik::shell
