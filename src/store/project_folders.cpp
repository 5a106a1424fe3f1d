#include "store/project_folders.hpp"

#include <algorithm>

namespace zorvik::store {

bool is_project_folder_name(std::string_view name) {
  return !name.empty() && name != "*" &&
         std::ranges::any_of(kProjectFolders, [&](const auto& folder) {
           return folder.path.substr(0, folder.path.find('/')) == name;
         });
}

}  // namespace zorvik::store
