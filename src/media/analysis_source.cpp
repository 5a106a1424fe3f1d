/*
 * Checks the id first, so only a well-formed one becomes part of a path, then probes the folder
 * beneath the project.
 */
#include "media/analysis_source.hpp"

#include "files/beneath.hpp"
#include "media/media_errors.hpp"
#include "media/source_manifest.hpp"

namespace zorvik::media {

core::Result<std::filesystem::path> analysis_source_folder(const std::filesystem::path& project,
                                                           std::string_view hash) {
  if (!is_source_id(hash)) {
    return std::unexpected(bad_source_hash_error());
  }
  const auto checked =
      files::open_folder_beneath(project, media_source_dir(std::filesystem::path(), hash), false);
  // Only cross_device_link counts as leading out of the project; after another open failure the
  // path is still returned.
  if (!checked && checked.error() == std::errc::cross_device_link) {
    return std::unexpected(files::folder_beneath_error(checked.error(), kMediaFolderContext));
  }
  return media_source_dir(project, hash);
}

}  // namespace zorvik::media
