/*
 * Gives an export one folder to work in and fills it through a held descriptor. open or make
 * yields the first AssetsFolder, and subfolder derives a further one with its own descriptor and
 * the joined path. write, copy_in and output take a plain name, refuse others with
 * invalid_argument before touching the disk, and work relative to fd_. Where an error_code is
 * returned, an empty one means success.
 */
#include "export/assets_folder.hpp"

#include "core/atomic_file.hpp"
#include "core/file_copy.hpp"
#include "core/quiet_fs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zorvik::exports {

namespace fs = std::filesystem;

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// One plain name: the folder's own entries only.
bool is_plain_name(const fs::path& name) {
  const std::string text = name.string();
  return !text.empty() && text != "." && text != ".." && text.find('/') == std::string::npos;
}

}  // namespace

std::expected<AssetsFolder, std::error_code> AssetsFolder::open(const fs::path& path) {
  core::UniqueFd fd(::open(path.c_str(), kFolderFlags));
  if (!fd) {
    return std::unexpected(core::last_os_error());
  }
  return AssetsFolder(path, std::move(fd));
}

std::expected<AssetsFolder, std::error_code> AssetsFolder::make(const fs::path& path) {
  // An entry already there is no failure yet: open decides whether it is a real folder.
  if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
    return std::unexpected(core::last_os_error());
  }
  return open(path);
}

std::expected<AssetsFolder, std::error_code> AssetsFolder::subfolder(const fs::path& name) const {
  if (!is_plain_name(name)) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }
  if (::mkdirat(fd_.get(), name.c_str(), 0777) != 0 && errno != EEXIST) {
    return std::unexpected(core::last_os_error());
  }
  // Runs after mkdirat whether the entry is new or old, so a link or a file under this name fails
  // here.
  core::UniqueFd fd(::openat(fd_.get(), name.c_str(), kFolderFlags));
  if (!fd) {
    return std::unexpected(core::last_os_error());
  }
  return AssetsFolder(path_ / name, std::move(fd));
}

std::error_code AssetsFolder::write(const fs::path& name, std::string_view bytes) const {
  if (!is_plain_name(name)) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  const auto written = core::write_file_replace_in(fd_.get(), path_, name, bytes);
  return written ? std::error_code() : written.error().error;
}

std::error_code AssetsFolder::copy_in(const fs::path& source, const fs::path& name) const {
  if (!is_plain_name(name)) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  // O_NONBLOCK keeps the open of a pipe without a writer from waiting, so the type check below is
  // reached.
  const core::UniqueFd from(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!from || ::fstat(from.get(), &info) != 0) {
    return core::last_os_error();
  }
  // Only a regular file is copied: a pipe or a device would block or never end.
  if (!S_ISREG(info.st_mode)) {
    return std::make_error_code(std::errc::invalid_argument);
  }
  // The file already there (a source that lies in the folder itself) is kept as it is.
  struct stat here {};
  // A link under the target name has its own inode, so it does not match here and is replaced,
  // even when it points at the source.
  if (::fstatat(fd_.get(), name.c_str(), &here, AT_SYMLINK_NOFOLLOW) == 0 &&
      here.st_dev == info.st_dev && here.st_ino == info.st_ino) {
    return {};
  }
  // For "song.mp3" the suffix is "part.mp3", which keeps the extension last.
  auto temp = output(name, "part" + name.extension().string());
  if (!temp) {
    return temp.error();
  }
  auto copied =
      core::copy_into_file(from.get(), fd_.get(), temp->name(), core::CopyOptions{.replace = true});
  if (!copied) {
    return copied.error().error;
  }
  // The bytes are flushed before the commit gives them their final name, so that name does not
  // appear ahead of the data after a crash.
  if (::fsync(copied->get()) != 0) {
    return core::last_os_error();
  }
  return temp->commit();
}

std::expected<core::TempOutputAt, std::error_code> AssetsFolder::output(
    const fs::path& name, std::string_view suffix) const {
  if (!is_plain_name(name)) {
    return std::unexpected(std::make_error_code(std::errc::invalid_argument));
  }
  return core::TempOutputAt::create(fd_.get(), name, suffix, core::TempNaming::per_process);
}

bool AssetsFolder::holds_file(const fs::path& name) const {
  struct stat info {};
  return is_plain_name(name) &&
         ::fstatat(fd_.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode);
}

}  // namespace zorvik::exports
