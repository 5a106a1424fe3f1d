#include "core/atomic_file.hpp"

#include "core/clock.hpp"
#include "core/utf8.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string>

namespace zorvik::core {
namespace {

std::error_code last_error() {
  return {errno, std::generic_category()};
}

FileWriteError failure(FileWriteStep step, std::filesystem::path path, std::error_code error) {
  return FileWriteError{step, std::move(path), error};
}

// Writes all bytes to a fresh file and flushes them to the disk. The caller removes the file
// after a failure.
std::error_code write_and_flush(const std::filesystem::path& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    return last_error();
  }
  std::error_code error;
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t count = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (count < 0) {
      if (errno == EINTR) {
        continue;
      }
      error = last_error();
      break;
    }
    written += static_cast<std::size_t>(count);
  }
  if (!error && ::fsync(fd) != 0) {
    error = last_error();
  }
  // A failing close can report a delayed write error on some file systems.
  if (::close(fd) != 0 && !error) {
    error = last_error();
  }
  return error;
}

// Makes the rename itself durable. The new content is already in place when this runs, so a
// failure here is not reported: the write did happen.
void flush_folder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

FileWriteResult write_then_rename(const std::filesystem::path& temp,
                                  const std::filesystem::path& target, std::string_view bytes) {
  if (const auto error = write_and_flush(temp, bytes)) {
    ::unlink(temp.c_str());
    return std::unexpected(failure(FileWriteStep::write, temp, error));
  }
  if (::rename(temp.c_str(), target.c_str()) != 0) {
    const auto error = last_error();
    ::unlink(temp.c_str());
    return std::unexpected(failure(FileWriteStep::replace, target, error));
  }
  flush_folder(target.parent_path());
  return {};
}

}  // namespace

std::string FileWriteError::os_text() const {
  return error ? error.message() : std::string();
}

std::filesystem::path replace_temp_path(const std::filesystem::path& target) {
  std::string name = target.filename().string();
  if (name.empty() || !is_valid_utf8(name)) {
    name = "file";
  }
  return target.parent_path() / ("." + name + "." + std::to_string(::getpid()) + "." +
                                 std::to_string(unix_nanos_now()) + ".tmp");
}

FileWriteResult write_file_replace(const std::filesystem::path& target, std::string_view bytes) {
  if (target.empty() || !target.has_filename()) {
    return std::unexpected(failure(FileWriteStep::no_parent_folder, target, {}));
  }
  const auto folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      return std::unexpected(failure(FileWriteStep::create_folder, folder, error));
    }
  }
  return write_then_rename(replace_temp_path(target), target, bytes);
}

FileWriteResult write_atomic(const std::filesystem::path& target, std::string_view bytes) {
  if (target.empty() || !target.has_filename()) {
    return std::unexpected(failure(FileWriteStep::no_parent_folder, target, {}));
  }
  auto part = target;
  part.replace_extension("part");
  return write_then_rename(part, target, bytes);
}

}  // namespace zorvik::core
