/*
 * Installs a downloaded executable by copying it to a hidden file beside the target and renaming
 * that over the target. install_update_file tests the permissions first, so a refused installation
 * leaves the disk untouched. After that, os_error turns a failing step into the one text the
 * caller gets.
 */
#include "shell/update_install.hpp"

#include "core/atomic_file.hpp"
#include "core/file_copy.hpp"
#include "core/quiet_fs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zorvik::shell {
namespace {

std::string os_error(const char* what, const std::error_code& error) {
  return std::string("the update could not be installed: ") + what + ": " + error.message();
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
  const core::UniqueFd in(::open(downloaded.c_str(), O_RDONLY | O_CLOEXEC));
  if (!in) {
    return std::unexpected(os_error("open the download", core::last_os_error()));
  }
  auto out = core::copy_into_file(in.get(), AT_FDCWD, temp, {.replace = true, .mode = 0755});
  if (!out && out.error().step == core::CopyStep::create) {
    return std::unexpected(os_error("create the new file", out.error().error));
  }
  std::string failure;
  // The umask may have narrowed the mode given at creation (0755 under 077 becomes 0700), so
  // fchmod sets it outright. fsync has to precede the rename, or a crash could leave the
  // executable's name on data that never reached the disk.
  if (!out) {
    failure = os_error(
        out.error().step == core::CopyStep::read ? "read the download" : "write the new file",
        out.error().error);
  } else if (::fchmod(out->get(), 0755) != 0 || ::fsync(out->get()) != 0) {
    failure = os_error("finish the new file", core::last_os_error());
  } else {
    // Closed before the rename, because Linux refuses to execute a file that is still open for
    // writing.
    out->reset();
    if (const auto moved = core::move_into_place(temp, executable)) {
      failure = os_error("replace the executable", moved);
    }
  }
  if (!failure.empty()) {
    ::unlink(temp.c_str());
    return std::unexpected(failure);
  }
  return {};
}

}  // namespace zorvik::shell
