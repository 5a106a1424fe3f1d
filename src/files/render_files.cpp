#include "files/project_files.hpp"

#include "core/atomic_file.hpp"
#include "core/beneath.hpp"
#include "core/checked_file.hpp"
#include "core/try.hpp"
#include "files/beneath.hpp"
#include "files/file_errors.hpp"
#include "storage/path_text.hpp"
#include "storage/paths.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <system_error>

namespace zorvik::files {
namespace {

constexpr char kRenderFolder[] = "render";

// The last name of `path` as the front end sent it ("a/." names "a"); none when it ends in ".."
// or holds no name. A relative path takes "\" as a separator too, like every relative path from
// the front end; in an absolute one it is part of a name.
std::optional<std::string> last_name(std::string_view path) {
  const std::string_view separators = path.starts_with('/') ? "/" : "/\\";
  std::optional<std::string_view> last;
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t stop = std::min(path.find_first_of(separators, start), path.size());
    if (const auto name = path.substr(start, stop - start); !name.empty() && name != ".") {
      last = name;
    }
    start = stop + 1;
  }
  if (!last || *last == "..") {
    return std::nullopt;
  }
  return std::string(*last);
}

// Removes the folders the deletion of a file emptied, from `folder` (relative to the project) up
// to but never including `render`, each from its parent as reached below the project.
void prune_empty_folders(const std::filesystem::path& project, std::filesystem::path folder) {
  while (std::distance(folder.begin(), folder.end()) > 1 && *folder.begin() == kRenderFolder) {
    auto parent = open_folder_beneath(project, folder.parent_path(), false);
    if (!parent || ::unlinkat(parent->fd(), folder.filename().c_str(), AT_REMOVEDIR) != 0) {
      return;  // not empty, or it could not be removed: either way the walk ends here
    }
    folder = folder.parent_path();
  }
}

// Gives the open regular file `fd` the name `name` in `folder`, replacing a file of that name: a
// second link made from the descriptor under a temporary name, then renamed into place; on
// another volume (or a file system without links) a copy read from the descriptor.
std::error_code keep_opened_file(int fd, const FolderBeneath& folder, const std::string& name) {
  const std::string temporary = "." + name + ".keeping";
  ::unlinkat(folder.fd(), temporary.c_str(), 0);  // left by a run that ended here
  if (::linkat(AT_FDCWD, core::descriptor_path(fd).c_str(), folder.fd(), temporary.c_str(),
               AT_SYMLINK_FOLLOW) != 0) {
    return copy_file_into(fd, folder, name);
  }
  if (const auto moved = core::move_into_place_at(folder.fd(), temporary, folder.fd(), name)) {
    ::unlinkat(folder.fd(), temporary.c_str(), 0);
    return moved;
  }
  return {};
}

// Removes the name `file` (a real path below the project) when it still names the file `kept`
// describes, never what has been renamed over it since.
void remove_if_still(const std::filesystem::path& project, const std::filesystem::path& file,
                     const struct stat& kept) {
  auto parent = open_folder_beneath(project, file.parent_path().lexically_relative(project), false);
  struct stat now {};
  if (parent && ::fstatat(parent->fd(), file.filename().c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
      now.st_dev == kept.st_dev && now.st_ino == kept.st_ino) {
    ::unlinkat(parent->fd(), file.filename().c_str(), 0);
  }
}

}  // namespace

TextResult<std::filesystem::path> render_file_check(const std::filesystem::path& project,
                                                    std::string_view path) {
  std::filesystem::path tried;
  if (std::filesystem::path(path).is_absolute()) {
    tried = std::filesystem::path(path);
  } else {
    auto cleaned = TRY(validate_rel_path(path));
    tried = project / cleaned;
  }
  const std::string render_only(kRenderOnly);
  auto opened = core::open_inside(project, tried, O_PATH);
  if (!opened) {
    if (opened.error() == core::InsideRefusal::missing) {
      return std::unexpected(render_missing_text(storage::path_text(tried)));
    }
    return std::unexpected(render_only);
  }
  struct stat info {};
  if (!core::path_within(opened->path, project / kRenderFolder) ||
      ::fstat(opened->fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      path_ext_lower(opened->path) != "mp4") {
    return std::unexpected(render_only);
  }
  return std::move(opened->path);
}

TextResult<std::string> files_keep_render(std::string_view project_dir, std::string_view src,
                                          std::string_view rel_dir) {
  auto in_use = TRY(resolve_in_project(project_dir));
  const auto& project = in_use.folder;
  auto cleaned = TRY(validate_rel_path(rel_dir));
  if (std::distance(cleaned.begin(), cleaned.end()) < 2 || *cleaned.begin() != kRenderFolder) {
    return std::unexpected(not_render_folder_text(rel_dir));
  }
  const auto name = last_name(src);
  if (!name) {
    return std::unexpected(std::string(kNoRenderName));
  }
  const auto destination = project / cleaned / *name;
  auto source = render_file_check(project, src);
  if (!source) {
    auto earlier = open_folder_beneath(project, cleaned, false);
    if (earlier && is_regular_file_in(*earlier, *name)) {
      return storage::path_text(destination);  // moved by an earlier call
    }
    return std::unexpected(source.error());
  }
  std::error_code ec;
  if (const auto same = std::filesystem::canonical(destination, ec); !ec && same == *source) {
    return storage::path_text(destination);
  }
  auto version_folder = TRY(folder_beneath_or_text(project, cleaned, true));
  // What is kept is the render checked above, opened once: a link renamed over its name since is
  // neither moved nor followed.
  const auto opened = core::open_checked_file(project, *source);
  if (!opened || opened->path != *source) {
    return std::unexpected(keep_version_failed_text(
        std::make_error_code(std::errc::no_such_file_or_directory).message()));
  }
  if (const auto kept = keep_opened_file(opened->fd.get(), version_folder, *name)) {
    return std::unexpected(keep_version_failed_text(kept.message()));
  }
  remove_if_still(project, *source, opened->info);
  return storage::path_text(destination);
}

TextResult<std::uint64_t> files_remove_renders(std::string_view project_dir,
                                               const std::vector<std::string>& paths) {
  auto in_use = TRY(resolve_in_project(project_dir));
  const auto& project = in_use.folder;
  std::uint64_t total = 0;
  for (const auto& entry : paths) {
    auto file = render_file_check(project, entry);
    if (!file) {
      if (std::filesystem::path(entry).is_absolute() && !storage::metadata_readable(entry)) {
        continue;  // already gone
      }
      return std::unexpected(file.error());
    }
    std::error_code ec;
    auto size = std::filesystem::file_size(*file, ec);
    if (ec) {
      size = 0;
    }
    const auto folder = file->parent_path().lexically_relative(project);
    auto parent = open_folder_beneath(project, folder, false);
    if (!parent) {
      return std::unexpected(remove_failed_text(parent.error().message()));
    }
    if (::unlinkat(parent->fd(), file->filename().c_str(), 0) != 0) {
      return std::unexpected(
          remove_failed_text(std::error_code(errno, std::generic_category()).message()));
    }
    prune_empty_folders(project, folder);
    total += size;
  }
  return total;
}

}  // namespace zorvik::files
