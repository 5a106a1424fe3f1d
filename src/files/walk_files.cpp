#include "files/walk_files.hpp"

#include <sys/stat.h>

#include <set>
#include <utility>

namespace zorvik::files {
namespace {

// `walking` holds the folders being walked around this one: meeting one of them again means a link
// leads back up, and following it would never end.
void walk_into(const std::filesystem::path& folder, std::set<std::pair<dev_t, ino_t>>& walking,
               std::vector<std::filesystem::path>& out) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) != 0) {
    return;
  }
  const auto identity = std::pair(info.st_dev, info.st_ino);
  if (!walking.insert(identity).second) {
    return;
  }
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec);
  if (ec) {
    return;
  }
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) {
      break;
    }
    std::error_code type_error;
    if (it->is_directory(type_error)) {
      walk_into(it->path(), walking, out);
    } else {
      out.push_back(it->path());
    }
  }
  walking.erase(identity);
}

}  // namespace

std::vector<std::filesystem::path> walk_files(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  std::set<std::pair<dev_t, ino_t>> walking;
  walk_into(folder, walking, out);
  return out;
}

}  // namespace zorvik::files
