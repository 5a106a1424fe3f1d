/*
 * Answers questions about paths and project folders from the state of the file system at the time
 * of the call, keeping none of it. A name passes the id check before it is joined to a root, so
 * neither a separator nor ".." can lead the folder test elsewhere, and the listing puts its
 * entries through that same test. File system errors come back as a false, empty or fallback
 * answer.
 */
#include "storage/paths.hpp"

#include "core/clock.hpp"
#include "core/unique_fd.hpp"
#include "storage/path_text.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>

namespace zorvik::storage {

bool is_project_id(std::string_view id) {
  if (id.empty() || id.size() > 64) {
    return false;
  }
  return std::ranges::all_of(id, [](char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           ch == '-' || ch == '_';
  });
}

bool is_project_folder(const std::filesystem::path& root, std::string_view name) {
  if (!is_project_id(name)) {
    return false;
  }
  // Through the folder's own descriptor, opened without following a link: the file looked at is
  // the one inside this very folder.
  const core::UniqueFd folder(
      ::open((root / name).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat info {};
  return folder && ::fstatat(folder.get(), kProjectFile, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISREG(info.st_mode);
}

std::string comparable_path(const std::filesystem::path& path) {
  std::vector<std::filesystem::path> missing;  // innermost first
  std::filesystem::path current = path;
  while (true) {
    std::error_code ec;
    auto resolved = std::filesystem::canonical(current, ec);
    if (!ec) {
      // Walked backwards to restore the order: for /a/x/y where only /a exists and links to /b,
      // missing holds y, x and the result is /b/x/y.
      for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        resolved /= *it;
      }
      return core::strip_verbatim_prefix(path_text(resolved));
    }
    const auto name = current.filename();
    const auto parent = current.parent_path();
    // Where ".." leads depends on the folder before it, which did not resolve, so it is not folded
    // away as text. A relative "x/y" with no x also ends here, once its parent is empty.
    if (parent.empty() || parent == current || name == "..") {
      return path_text(path);
    }
    // A trailing separator or a "." names the folder itself, so nothing is remembered for it.
    if (!name.empty() && name != ".") {
      missing.push_back(name);
    }
    current = parent;
  }
}

bool metadata_readable(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec) && !ec;
}

bool exists_no_follow(const std::filesystem::path& path) {
  std::error_code ec;
  const auto status = std::filesystem::symlink_status(path, ec);
  return !ec && std::filesystem::exists(status);
}

std::optional<std::filesystem::path> nearest_existing_ancestor(const std::filesystem::path& path) {
  std::filesystem::path current = path;
  while (!current.empty()) {
    if (metadata_readable(current)) {
      return current;
    }
    auto parent = current.parent_path();
    // The root is its own parent, so without this stop an unreadable one would loop forever.
    if (parent == current) {
      break;
    }
    current = std::move(parent);
  }
  return std::nullopt;
}

std::vector<std::string> list_project_dirs(const std::filesystem::path& root) {
  std::vector<std::string> names;
  std::error_code ec;
  std::filesystem::directory_iterator it(root, ec);
  if (ec) {
    return names;
  }
  // An error while advancing ends the loop with the names found so far.
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) {
      break;
    }
    auto name = it->path().filename().native();
    if (is_project_folder(root, name)) {
      names.push_back(std::move(name));
    }
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::ranges::sort(names);
  return names;
}

}  // namespace zorvik::storage
