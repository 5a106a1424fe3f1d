/*
 * Makes sure the projects root exists before handing it to an opener; a failed lookup or creation
 * returns its own text and the opener never runs.
 */
#include "storage/open_projects_dir.hpp"

#include "core/desktop_open.hpp"
#include "core/try.hpp"
#include "storage/data_dir.hpp"
#include "storage/storage_errors.hpp"

namespace zorvik::storage {

TextStatus open_folder_with_system(const std::filesystem::path& folder) {
  if (!core::open_with_desktop(folder.string())) {
    return std::unexpected(std::string(kOpenFolderFailed));
  }
  return {};
}

TextStatus system_open_projects_dir(const FolderOpener& opener) {
  auto root = TRY(projects_root());
  if (const auto error = create_folder_all(root)) {
    return std::unexpected(folder_create_failed_text(error.message()));
  }
  // The opener's status is passed on unchanged.
  return opener(root);
}

}  // namespace zorvik::storage
