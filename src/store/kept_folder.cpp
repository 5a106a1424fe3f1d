/*
 * Opens a folder for the user only after finding it in a fresh survey of what the clean-up keeps.
 */
#include "store/kept_folder.hpp"

#include "core/try.hpp"
#include "store/store_errors.hpp"
#include "store/trash.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace zorvik::store {

TextStatus store_open_kept_folder(std::string_view path, std::span<const std::string> keep,
                                  const storage::FolderOpener& opener) {
  const auto info = TRY(store_trash_info(keep));
  // An exact text match: the same folder written with a trailing slash is refused.
  const bool listed =
      std::ranges::any_of(info.kept, [&](const KeptFolder& folder) { return folder.path == path; });
  if (!listed) {
    return std::unexpected(std::string(kKeptFolderNotListed));
  }
  const std::filesystem::path folder(path);
  struct stat status {};
  // A path that has vanished since the survey also falls back to its parent.
  const bool real_folder = ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  return opener(real_folder ? folder : folder.parent_path());
}

}  // namespace zorvik::store
