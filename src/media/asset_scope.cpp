/*
 * Forwards single files and whole folders to the core asset scope, with folders allowed
 * recursively.
 */
#include "media/asset_scope.hpp"

#include "core/asset_scope.hpp"

namespace zorvik::media {

void allow_asset_scope(const std::filesystem::path& file) {
  core::asset_scope_allow_file(file);
}

void allow_asset_folder(const std::filesystem::path& folder) {
  core::asset_scope_allow_directory(folder, core::DirectoryScope::recursive);
}

}  // namespace zorvik::media
