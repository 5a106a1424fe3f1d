// Folders below a project folder, reached without leaving it through `core/beneath.hpp`, with the
// project-file commands' texts. A link inside the project that stays inside is followed; one that
// leads out (or an absolute one) is refused, so a write beneath the project can never land
// elsewhere. Writes are made relative to the open folder, so a link swapped in after the check
// cannot redirect them either.
#pragma once

#include "core/app_error.hpp"
#include "core/beneath.hpp"
#include "core/unique_fd.hpp"
#include "storage/text_result.hpp"

#include <expected>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace zorvik::files {

// An open folder below a project, with the path it was reached by (the project folder joined
// with the relative path, as replies name it). Move-only; closes its descriptor.
class FolderBeneath {
 public:
  FolderBeneath(core::UniqueFd fd, std::filesystem::path path)
      : fd_(std::move(fd)), path_(std::move(path)) {}

  int fd() const { return fd_.get(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  core::UniqueFd fd_;
  std::filesystem::path path_;
};

// Opens the folder `rel` (plain names, as `validate_rel_path` cleans them; empty is the project
// itself) below the canonical `project`; with `create`, every missing folder on the way is made
// first, unless the folder's whole path would reach PATH_MAX (`filename_too_long`, with nothing
// made). A link that leads out is `std::errc::cross_device_link`; anything else is the operating
// system's own error.
std::expected<FolderBeneath, std::error_code> open_folder_beneath(
    const std::filesystem::path& project, const std::filesystem::path& rel, bool create);

// The same with the project-file commands' texts: `kOnlyInProject` for a link that leads out,
// "สร้างโฟลเดอร์ไม่ได้: {}" for any other failure.
storage::TextResult<FolderBeneath> folder_beneath_or_text(const std::filesystem::path& project,
                                                          const std::filesystem::path& rel,
                                                          bool create);

// The same as an `AppError`: `invalid_request` with `kOnlyInProject` for a link that leads out,
// otherwise `io` with `context` and the operating system's error.
core::AppError folder_beneath_error(const std::error_code& error, std::string_view context);

// For writers that can only name a path (child programs such as ffmpeg open their own output):
// the folder `rel` below `project`, reached and made as `open_folder_beneath` does, as a path;
// failures as `folder_beneath_error` gives them.
core::Result<std::filesystem::path> checked_folder_beneath(const std::filesystem::path& project,
                                                           const std::filesystem::path& rel,
                                                           bool create, std::string_view context);

// Whether `name` in `folder` is a regular file itself (a link is not one).
bool is_regular_file_in(const FolderBeneath& folder, const std::filesystem::path& name);

// Copies the open regular file `source_fd` (from its offset) to `name` in `folder`, replacing a
// file of that name (never writing through a link there). The operating system's error, or none.
std::error_code copy_file_into(int source_fd, const FolderBeneath& folder,
                               const std::filesystem::path& name);

using core::use_nofollow_walk_for_testing;

}  // namespace zorvik::files
