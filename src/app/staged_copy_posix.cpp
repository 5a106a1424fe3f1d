/*
 * Copies a folder tree level by level, working from open directory descriptors so that a folder
 * renamed or swapped during the copy does not redirect it. `copy_tree_staged` opens both roots and
 * `copy_level` recurses, linking or copying each regular file and recording it in the shared
 * `StagedCopy`. The first error travels up through every level; what was placed by then stays on
 * disk and in the counts.
 */
#include "app/staged_copy.hpp"

#include "core/ascii_text.hpp"
#include "core/file_copy.hpp"
#include "core/unique_fd.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

namespace zorvik::app {
namespace {

// Must be called straight after the failing call, before another one changes `errno`.
std::error_code last_error() {
  return {errno, std::generic_category()};
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

// Copies the open regular file `source` to the new file `name` in `to_fd`.
std::error_code copy_file_at(int from_fd, const char* name, int to_fd, const struct stat& info) {
  // `O_NOFOLLOW` makes the open fail if the name was swapped for a link after `copy_level`
  // examined it.
  core::UniqueFd source(::openat(from_fd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!source) {
    return last_error();
  }
  auto target = core::copy_into_file(source.get(), to_fd, name, {.mode = info.st_mode & 07777});
  if (!target) {
    return target.error().error;
  }
  const struct timespec times[2] = {info.st_atim, info.st_mtim};
  (void)::futimens(target->get(), times);  // the copy still holds the content without them
  // Closed by hand because `close` can report a late write error; `release` first gives up
  // ownership, so the descriptor is not closed twice.
  if (::close(target->release()) != 0) {
    return last_error();
  }
  return {};
}

// `rel` is the path of this level below the root, empty at the top; it serves only to name the
// entries of `json_files`.
std::error_code copy_level(int from_fd, int to_fd, const std::filesystem::path& rel,
                           std::uintmax_t max_json_bytes, StagedCopy& copy) {
  // fdopendir owns the descriptor it is given; the caller keeps its own.
  const int listed = ::dup(from_fd);
  if (listed < 0) {
    return last_error();
  }
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(listed));
  if (!dir) {
    // The error is taken before `close`, which may change `errno`. The descriptor is still ours
    // here because `fdopendir` failed.
    const auto error = last_error();
    ::close(listed);
    return error;
  }
  for (;;) {
    // `readdir` returns null both at the end and on an error; only an `errno` cleared beforehand
    // tells them apart.
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) {
        return last_error();
      }
      return {};
    }
    const std::string name = entry->d_name;
    if (name == "." || name == "..") {
      continue;
    }
    struct stat info {};
    if (::fstatat(from_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return last_error();
    }
    if (S_ISDIR(info.st_mode)) {
      // The owner's bits are added so that the folder can be filled: a source folder of 0555 is
      // requested as 0755.
      if (::mkdirat(to_fd, name.c_str(), (info.st_mode & 07777) | S_IRWXU) != 0) {
        return last_error();
      }
      core::UniqueFd from_child(
          ::openat(from_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      core::UniqueFd to_child(
          ::openat(to_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!from_child || !to_child) {
        return last_error();
      }
      if (auto error =
              copy_level(from_child.get(), to_child.get(), rel / name, max_json_bytes, copy)) {
        return error;
      }
      continue;
    }
    if (!S_ISREG(info.st_mode)) {
      continue;  // links (never followed), sockets, pipes and devices stay behind
    }
    // A file of exactly `max_json_bytes` still counts as small. For a small one the `||` below
    // skips `linkat` and goes straight to the copy; for others a failed link, as across file
    // systems, leads there.
    const bool small_json =
        has_json_extension(name) && static_cast<std::uintmax_t>(info.st_size) <= max_json_bytes;
    // Without AT_SYMLINK_FOLLOW a name swapped for a link meanwhile is linked as the link itself.
    if (small_json || ::linkat(from_fd, name.c_str(), to_fd, name.c_str(), 0) != 0) {
      if (auto error = copy_file_at(from_fd, name.c_str(), to_fd, info)) {
        return error;
      }
    }
    ++copy.files;
    if (small_json) {
      copy.json_files.push_back(rel / name);
    }
  }
}

}  // namespace

bool has_json_extension(const std::filesystem::path& name) {
  return core::ascii_lower(name.extension().string()) == ".json";
}

std::error_code copy_tree_staged(const std::filesystem::path& from, const std::filesystem::path& to,
                                 std::uintmax_t max_json_bytes, StagedCopy& copy) {
  core::UniqueFd from_fd(::open(from.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!from_fd) {
    return last_error();
  }
  if (::mkdir(to.c_str(), S_IRWXU) != 0) {
    return last_error();
  }
  core::UniqueFd to_fd(::open(to.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!to_fd) {
    return last_error();
  }
  return copy_level(from_fd.get(), to_fd.get(), {}, max_json_bytes, copy);
}

std::error_code sync_file_system_of(const std::filesystem::path& folder) {
  core::UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // `syncfs` runs only when the folder could be opened, so `errno` belongs to whichever call
  // failed.
  if (!fd || ::syncfs(fd.get()) != 0) {
    return last_error();
  }
  return {};
}

}  // namespace zorvik::app
