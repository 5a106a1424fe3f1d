/*
 * Walks folder trees without recursion: a stack of levels holds the names still to visit, while a
 * trail of descriptors follows the same path and must move down and up in step with it. The
 * relative path is one shared text, cut back to each level's length. Removal is built on the walk:
 * plain entries are unlinked as they are met, and folders once they are left, when they should be
 * empty. Errno is turned into an error code at once, before another call can overwrite it.
 */
#include "core/folder_walk.hpp"

#include <dirent.h>
#include <fcntl.h>

#include <cerrno>
#include <string>
#include <utility>

namespace zorvik::core {
namespace {

// O_NOFOLLOW with O_DIRECTORY makes the open fail on a link, even one that points to a folder.
constexpr int kWalkFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::error_code errno_code() {
  return {errno, std::generic_category()};
}

std::error_code stale() {
  return {ESTALE, std::generic_category()};
}

// Every name of the open folder, read through a descriptor of its own so the caller's keeps its
// place for the work that follows.
std::expected<std::vector<std::string>, std::error_code> folder_names(int folder_fd) {
  // Opening "." gives a new file description with its own read position; a dup would share the
  // caller's.
  const int listing_fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) {
    return std::unexpected(errno_code());
  }
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    // Saved before close, which may change errno.
    const auto error = errno_code();
    ::close(listing_fd);
    return std::unexpected(error);
  }
  std::vector<std::string> names;
  std::error_code error;
  while (true) {
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) {
      if (errno != 0) {
        error = errno_code();
      }
      break;
    }
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") {
      names.emplace_back(name);
    }
  }
  ::closedir(listing);
  if (error) {
    return std::unexpected(error);
  }
  return names;
}

// One folder of the walk: the names still to visit, and what `leave` is told about it.
struct WalkLevel {
  std::vector<std::string> names = {};
  std::size_t next = 0;
  std::size_t relative_size = 0;  // of the folder's own relative text in the walk's buffer
  std::string name = {};          // its name in its parent; empty at the top
  struct stat info {};
};

}  // namespace

FolderTrail::FolderTrail(UniqueFd top, Identity identity) : top_(std::move(top)) {
  identities_.push_back(identity);
}

std::expected<FolderTrail, std::error_code> FolderTrail::start(int top_fd) {
  UniqueFd top(::openat(top_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (!top || ::fstat(top.get(), &info) != 0) {
    return std::unexpected(errno_code());
  }
  // Both start as the same folder: `top_` stays put for the last climb, while `current_` is
  // replaced at every step.
  UniqueFd current(::fcntl(top.get(), F_DUPFD_CLOEXEC, 0));
  if (!current) {
    return std::unexpected(errno_code());
  }
  FolderTrail trail(std::move(top), Identity{info.st_dev, info.st_ino});
  trail.current_ = std::move(current);
  return trail;
}

std::error_code FolderTrail::down(const std::filesystem::path& name,
                                  std::optional<mode_t> create_mode, const struct stat* expected) {
  if (create_mode && ::mkdirat(current_.get(), name.c_str(), *create_mode) != 0 &&
      errno != EEXIST) {
    return errno_code();
  }
  UniqueFd child(::openat(current_.get(), name.c_str(), kWalkFolderFlags));
  struct stat info {};
  if (!child || ::fstat(child.get(), &info) != 0) {
    return errno_code();
  }
  // Compared on the folder already opened, so what was checked is what the trail enters. The
  // trail's state changes only below, so a failure leaves it where it was.
  if (expected != nullptr && (info.st_dev != expected->st_dev || info.st_ino != expected->st_ino)) {
    return stale();
  }
  identities_.push_back({info.st_dev, info.st_ino});
  current_ = std::move(child);
  return {};
}

std::error_code FolderTrail::up() {
  if (identities_.size() < 2) {
    return std::make_error_code(std::errc::invalid_argument);  // already at the top
  }
  const Identity parent = identities_[identities_.size() - 2];
  // From the first level the kept top descriptor is duplicated, so no ".." is looked up there;
  // deeper levels open ".." and the identity check below decides whether it is the right folder.
  UniqueFd above(identities_.size() == 2
                     ? ::fcntl(top_.get(), F_DUPFD_CLOEXEC, 0)
                     : ::openat(current_.get(), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  struct stat info {};
  if (!above || ::fstat(above.get(), &info) != 0) {
    return errno_code();
  }
  if (info.st_dev != parent.device || info.st_ino != parent.inode) {
    return stale();
  }
  identities_.pop_back();
  current_ = std::move(above);
  return {};
}

std::string WalkEntry::relative() const {
  std::string text;
  text.reserve(folder.size() + 1 + name.size());
  text += folder;
  if (!folder.empty()) {
    text += '/';
  }
  text += name;
  return text;
}

std::error_code walk_folder(int top_fd, const FolderWalk& walk) {
  const bool stop_on_failure = walk.on_failure == WalkFailure::stop;
  auto trail = FolderTrail::start(top_fd);
  if (!trail) {
    return stop_on_failure ? trail.error() : std::error_code();
  }
  auto top_names = folder_names(trail->fd());
  if (!top_names) {
    return stop_on_failure ? top_names.error() : std::error_code();
  }
  // The current folder's path relative to the top: grown on the way down, cut on the way up.
  std::string relative;
  const auto folder_text = [&](std::size_t size) {
    return std::string_view(relative).substr(0, size);
  };
  std::vector<WalkLevel> levels;
  levels.push_back({.names = std::move(*top_names)});
  while (true) {
    WalkLevel& level = levels.back();
    if (level.next == level.names.size()) {
      if (levels.size() == 1) {
        return {};
      }
      // Moved out before the pop, since `leave` still needs the name and stat of the finished
      // folder.
      const WalkLevel done = std::move(level);
      levels.pop_back();
      // Cut back to the parent's text: leaving "a/b" (3 characters) for "a" resizes it to 1.
      relative.resize(levels.back().relative_size);
      // Climbing comes before `leave`, so the callback gets the parent's descriptor and can remove
      // the folder by name.
      if (auto error = trail->up()) {
        return error;
      }
      if (walk.leave) {
        if (auto error = walk.leave({trail->fd(), relative, done.name, done.info})) {
          return error;
        }
      }
      continue;
    }
    const std::string& name = level.names[level.next++];
    struct stat info {};
    if (::fstatat(trail->fd(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (stop_on_failure) {
        return errno_code();
      }
      continue;
    }
    // The folder text is a view into `relative`, so it holds only until that text grows below; a
    // callback that keeps it must copy.
    const WalkEntry entry{trail->fd(), folder_text(level.relative_size), name, info};
    if (!S_ISDIR(info.st_mode)) {
      if (walk.entry) {
        if (auto error = walk.entry(entry)) {
          return error;
        }
      }
      continue;
    }
    if (walk.enter) {
      const auto go_in = walk.enter(entry);
      if (!go_in) {
        return go_in.error();
      }
      if (!*go_in) {
        continue;
      }
    }
    if (auto error = trail->down(name, std::nullopt, &info)) {
      if (stop_on_failure) {
        return error;
      }
      continue;
    }
    auto names = folder_names(trail->fd());
    if (!names) {
      // The trail is already inside the folder but no level was pushed for it, so it has to climb
      // back before the walk goes on.
      if (auto error = trail->up()) {
        return error;
      }
      if (stop_on_failure) {
        return names.error();
      }
      continue;
    }
    WalkLevel inner{.names = std::move(*names), .name = name, .info = info};
    relative += relative.empty() ? "" : "/";
    relative += name;
    inner.relative_size = relative.size();
    levels.push_back(std::move(inner));  // `level` and `name` are not used past this point
  }
}

std::error_code remove_tree_at(int parent_fd, const std::filesystem::path& name,
                               const UnlinkCheck& before_unlink) {
  // `entry` names it in `folder_fd`; `relative` makes its path for the check, only when there is
  // one, since each is as long as the tree is deep.
  const auto unlink = [&](int folder_fd, const std::filesystem::path& entry, const auto& relative,
                          int flags) -> std::error_code {
    if (before_unlink) {
      if (auto refused = before_unlink(relative())) {
        return refused;
      }
    }
    // An entry that has already gone counts as removed.
    if (::unlinkat(folder_fd, entry.c_str(), flags) != 0 && errno != ENOENT) {
      return errno_code();
    }
    return {};
  };
  const auto itself = [&] { return name; };
  struct stat info {};
  if (::fstatat(parent_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return errno == ENOENT ? std::error_code() : errno_code();
  }
  if (!S_ISDIR(info.st_mode)) {
    return unlink(parent_fd, name, itself, 0);
  }
  std::error_code first;
  {
    const UniqueFd folder(::openat(parent_fd, name.c_str(), kWalkFolderFlags));
    if (!folder) {
      if (errno == ENOENT) {
        return {};
      }
      first = errno_code();
    } else {
      // Records the first failure and answers success, so the walk does not stop at an entry that
      // stays.
      const auto keep_first = [&](std::error_code error) {
        if (error && !first) {
          first = error;
        }
        return std::error_code();
      };
      const auto remove = [&](const WalkEntry& entry, int flags) {
        return keep_first(unlink(
            entry.folder_fd, std::string(entry.name), [&] { return name / entry.relative(); },
            flags));
      };
      const FolderWalk walk{
          .entry = [&](const WalkEntry& entry) { return remove(entry, 0); },
          .leave = [&](const WalkEntry& entry) { return remove(entry, AT_REMOVEDIR); },
          .on_failure = WalkFailure::skip};
      keep_first(walk_folder(folder.get(), walk));
    }
  }
  // Tried even after a failure; it then usually fails because the folder is not empty, and `first`
  // keeps that from hiding the real cause.
  const auto removed = unlink(parent_fd, name, itself, AT_REMOVEDIR);
  return first ? first : removed;
}

}  // namespace zorvik::core
