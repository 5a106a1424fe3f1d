/*
 * Reaches folders under a project and hands each on as an open descriptor paired with a readable
 * path. One function does the walk, and its wrappers only turn the error code into a text or an
 * `AppError`, with cross_device_link singled out as the refusal to leave the project. The file
 * helpers take the descriptor plus a name, so they act in the folder that was opened even if its
 * path is renamed meanwhile.
 */
#include "files/beneath.hpp"

#include "core/file_copy.hpp"
#include "core/try.hpp"
#include "files/file_errors.hpp"
#include "storage/storage_errors.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <utility>

namespace zorvik::files {

std::expected<FolderBeneath, std::error_code> open_folder_beneath(
    const std::filesystem::path& project, const std::filesystem::path& rel, bool create) {
  // A folder whose path the system could not open is never made, nor any folder on its way.
  if (create && project.native().size() + 1 + rel.native().size() >= PATH_MAX) {
    // The 1 is the joining slash, and PATH_MAX counts the closing null: with 4096, a 4000-byte
    // project takes a `rel` of 94 bytes but not 95.
    return std::unexpected(std::make_error_code(std::errc::filename_too_long));
  }
  // O_PATH is enough for a starting point of lookups and needs no read permission on the folder.
  const core::UniqueFd root(::open(project.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root) {
    return std::unexpected(std::error_code(errno, std::generic_category()));
  }
  auto folder = TRY(core::open_folder_beneath(root.get(), rel, create));
  std::filesystem::path prefix;
  for (const auto& name : rel) {
    if (!name.empty() && name != ".") {
      // Rebuilt from the names alone, so "a/./b/" is reported as "a/b".
      prefix /= name;
    }
  }
  // Joining an empty prefix would leave a trailing slash on the project's path.
  return FolderBeneath(std::move(folder), prefix.empty() ? project : project / prefix);
}

storage::TextResult<FolderBeneath> folder_beneath_or_text(const std::filesystem::path& project,
                                                          const std::filesystem::path& rel,
                                                          bool create) {
  auto folder = open_folder_beneath(project, rel, create);
  if (!folder) {
    if (folder.error() == std::errc::cross_device_link) {
      return std::unexpected(std::string(kOnlyInProject));
    }
    return std::unexpected(storage::folder_create_failed_text(folder.error().message()));
  }
  return std::move(*folder);
}

core::AppError folder_beneath_error(const std::error_code& error, std::string_view context) {
  if (error == std::errc::cross_device_link) {
    return invalid_request_error(kOnlyInProject);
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

std::error_code copy_file_into(int source_fd, const FolderBeneath& folder,
                               const std::filesystem::path& name) {
  auto out = core::copy_into_file(source_fd, folder.fd(), name, {.replace = true});
  if (!out) {
    return out.error().error;
  }
  // Closed by hand because a late write error may surface only here; `release` gives up ownership
  // first, so the descriptor is not closed twice.
  if (::close(out->release()) != 0) {
    return std::error_code(errno, std::generic_category());
  }
  return {};
}

}  // namespace zorvik::files
