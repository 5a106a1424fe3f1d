#include "core/atomic_file.hpp"

#include "core/clock.hpp"
#include "core/file_copy.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"

#include <fcntl.h>
#include <stdio.h>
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

// Writes all bytes to a fresh file `name` in the open folder and, unless `flush` leaves that to
// the caller, flushes them to the disk. The caller removes the file after a failure (unless it
// could not be created at all).
std::error_code write_and_flush(int folder_fd, const std::filesystem::path& name,
                                std::string_view bytes, unsigned permissions, FileFlush flush) {
  // The name is new: an entry already there (a link left in its place) is never written through.
  const int fd = ::openat(folder_fd, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
  if (fd < 0) {
    return last_error();
  }
  std::error_code error = write_all(fd, bytes);
  if (!error && flush == FileFlush::before_rename && ::fsync(fd) != 0) {
    error = last_error();
  }
  // A failing close can report a delayed write error on some file systems.
  if (::close(fd) != 0 && !error) {
    error = last_error();
  }
  return error;
}

// Makes a rename durable. The new content is already in place when this runs, so a failure here
// is not reported: the move did happen.
// `at` may be an O_PATH descriptor, which cannot be flushed itself.
void flush_folder_of(int at, const std::filesystem::path& entry) {
  const auto folder = entry.parent_path();
  const UniqueFd fd(
      ::openat(at, folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) {
    ::fsync(fd.get());
  }
}

// The temporary name of `write_file_replace` for a target named `name`.
std::string temp_name_for(const std::filesystem::path& name) {
  std::string text = name.string();
  if (text.empty() || !is_valid_utf8(text)) {
    text = "file";
  }
  return "." + text + "." + std::to_string(::getpid()) + "." + std::to_string(unix_nanos_now()) +
         ".tmp";
}

}  // namespace

std::string FileWriteError::os_text() const {
  return error ? error.message() : std::string();
}

std::filesystem::path replace_temp_path(const std::filesystem::path& target) {
  return target.parent_path() / temp_name_for(target.filename());
}

FileWriteResult write_file_replace(const std::filesystem::path& target, std::string_view bytes,
                                   unsigned permissions) {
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
  const UniqueFd folder_fd(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_fd) {
    return std::unexpected(failure(FileWriteStep::write, folder, last_error()));
  }
  return write_file_replace_in(folder_fd.get(), folder, target.filename(), bytes, permissions);
}

FileWriteResult write_file_replace_in(int folder_fd, const std::filesystem::path& folder,
                                      const std::filesystem::path& name, std::string_view bytes,
                                      unsigned permissions, FileFlush flush) {
  if (name.empty() || name.has_parent_path() || name == "." || name == "..") {
    return std::unexpected(failure(FileWriteStep::no_parent_folder, folder / name, {}));
  }
  const std::filesystem::path temp = temp_name_for(name);
  if (const auto error = write_and_flush(folder_fd, temp, bytes, permissions, flush)) {
    if (error != std::errc::file_exists) {
      ::unlinkat(folder_fd, temp.c_str(), 0);
    }
    return std::unexpected(failure(FileWriteStep::write, folder / temp, error));
  }
  if (::renameat(folder_fd, temp.c_str(), folder_fd, name.c_str()) != 0) {
    const auto error = last_error();
    ::unlinkat(folder_fd, temp.c_str(), 0);
    return std::unexpected(failure(FileWriteStep::replace, folder / name, error));
  }
  if (flush == FileFlush::before_rename) {
    flush_folder_of(folder_fd, name);
  }
  return {};
}

std::error_code move_into_place(const std::filesystem::path& from,
                                const std::filesystem::path& target) {
  if (::rename(from.c_str(), target.c_str()) != 0) {
    return last_error();
  }
  flush_folder_of(AT_FDCWD, target);
  return {};
}

std::error_code move_into_place_at(int from_folder_fd, const std::filesystem::path& from,
                                   int target_folder_fd, const std::filesystem::path& target,
                                   FileFlush flush) {
  if (::renameat(from_folder_fd, from.c_str(), target_folder_fd, target.c_str()) != 0) {
    return last_error();
  }
  if (flush == FileFlush::before_rename) {
    flush_folder_of(target_folder_fd, target);
  }
  return {};
}

std::error_code move_into_place_new_at(int from_folder_fd, const std::filesystem::path& from,
                                       int target_folder_fd, const std::filesystem::path& target,
                                       FileFlush flush) {
  if (::renameat2(from_folder_fd, from.c_str(), target_folder_fd, target.c_str(),
                  RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL && errno != ENOSYS) {
      return last_error();
    }
    // No atomic form on this file system: a hard link fails on an existing name just as well.
    if (::linkat(from_folder_fd, from.c_str(), target_folder_fd, target.c_str(), 0) != 0) {
      return last_error();
    }
    ::unlinkat(from_folder_fd, from.c_str(), 0);
  }
  if (flush == FileFlush::before_rename) {
    flush_folder_of(target_folder_fd, target);
  }
  return {};
}

std::error_code move_into_place_new(const std::filesystem::path& from,
                                    const std::filesystem::path& target) {
  return move_into_place_new_at(AT_FDCWD, from, AT_FDCWD, target);
}

}  // namespace zorvik::core
