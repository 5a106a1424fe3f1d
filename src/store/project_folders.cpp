/*
 * Matches a relative path against the folder table one name at a time, without touching the disk.
 */
#include "store/project_folders.hpp"

#include <algorithm>

namespace zorvik::store {
namespace {

// Whether the "/"-joined `path` matches `pattern`, name for name, "*" matching any one name.
bool matches(std::string_view path, std::string_view pattern) {
  while (true) {
    const auto name_end = path.find('/');
    const auto pattern_end = pattern.find('/');
    const auto name = path.substr(0, name_end);
    const auto wanted = pattern.substr(0, pattern_end);
    // An empty name fails even against `*`, so `media/` and `media//x` match nothing.
    if (name.empty() || (wanted != "*" && wanted != name)) {
      return false;
    }
    if (name_end == std::string_view::npos || pattern_end == std::string_view::npos) {
      return name_end == pattern_end;
    }
    path.remove_prefix(name_end + 1);
    pattern.remove_prefix(pattern_end + 1);
  }
}

}  // namespace

bool is_project_folder_path(std::string_view relative) {
  return std::ranges::any_of(kProjectFolders,
                             [&](const auto& folder) { return matches(relative, folder.path); });
}

}  // namespace zorvik::store
