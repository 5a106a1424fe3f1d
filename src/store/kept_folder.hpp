// Opening a folder the clean-up keeps, so that the user can see what in it is theirs. The page
// names the folder, but only one of the `kept` list this back end works out itself at the time of
// the call is opened: a path the page names that the clean-up does not keep never reaches the
// desktop's opener.
#pragma once

#include "storage/open_projects_dir.hpp"
#include "storage/text_result.hpp"

#include <span>
#include <string>
#include <string_view>

namespace zorvik::store {

using storage::TextStatus;

// Surveys the clean-up with the page's `keep` ids and opens `path` when it is, as text, one of the
// kept folders: the folder itself when it is a real folder, the folder that holds it when it is a
// link (never followed). Any other path is refused with `kKeptFolderNotListed`.
TextStatus store_open_kept_folder(
    std::string_view path, std::span<const std::string> keep,
    const storage::FolderOpener& opener = storage::open_folder_with_system);

}  // namespace zorvik::store
