/*
 * Turns the project folder named by the front end into a canonical path below the projects root.
 * `resolve_in_project` answers failures as plain text, the two `require_` functions as an
 * `AppError`, and all of them leave the containment check to `project_path_guard`.
 */
#include "files/project_files.hpp"

#include "core/test_point.hpp"
#include "core/try.hpp"
#include "files/beneath.hpp"
#include "files/file_errors.hpp"
#include "storage/data_dir.hpp"

namespace zorvik::files {

TextResult<ProjectInUse> resolve_in_project(std::string_view project_dir) {
  // The hold comes before the root is read, so no storage move can start between finding the
  // folder and using it.
  auto hold = TRY(storage::hold_project_writes());
  auto root = TRY(storage::projects_root());
  auto folder = TRY(project_path_guard(root, project_dir));
  core::test_point(storage::kProjectWritePoint);
  return ProjectInUse{.folder = std::move(folder), .hold = std::move(hold)};
}

core::Result<std::filesystem::path> require_project_dir(std::string_view project_dir) {
  const std::string trimmed = core::trim_unicode(project_dir);
  if (trimmed.empty() || !std::filesystem::path(trimmed).is_absolute()) {
    return std::unexpected(invalid_request_error(kProjectDirNotAbsolute));
  }
  std::error_code ec;
  // With `ec` given, a folder that cannot be examined counts as missing instead of throwing.
  if (!std::filesystem::is_directory(trimmed, ec)) {
    return std::unexpected(file_missing_error(project_dir));
  }
  auto root = TRY_MAP(storage::projects_root(), invalid_request_error);
  // The folder exists, so whatever else the guard refuses (a root not made yet included) lies
  // outside every project; a project folder that is a link is named as the store names it.
  auto project = project_path_guard(root, trimmed);
  if (!project) {
    // These three refusals become the one "outside" text; any other, such as that for a link,
    // keeps its own.
    const bool outside = project.error() == kDataFolderMissing ||
                         project.error() == kOnlyInProject ||
                         project.error() == folder_missing_text(trimmed);
    return std::unexpected(
        invalid_request_error(outside ? std::string(kOnlyInProject) : project.error()));
  }
  return std::move(*project);
}

core::Result<ProjectInUse> require_project_in_use(std::string_view project_dir) {
  // Taken first, since `require_project_dir` takes no hold itself.
  auto hold = storage::hold_project_writes();
  if (!hold) {
    return std::unexpected(core::app_error_new("busy", hold.error()));
  }
  auto folder = TRY(require_project_dir(project_dir));
  core::test_point(storage::kProjectWritePoint);
  return ProjectInUse{.folder = std::move(folder), .hold = std::move(*hold)};
}

}  // namespace zorvik::files
