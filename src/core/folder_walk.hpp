// Walking and removing folder trees through descriptors alone. However deep a tree goes, no path
// is handed to the operating system below the folder the walk starts from, so PATH_MAX never stops
// it, and only a few descriptors are open at once, so the descriptor limit does not either: each
// folder's names are read whole when it is entered, and the walk climbs back by opening ".." and
// checking that it is the very folder (device and inode) it came down from, so a folder moved
// away meanwhile ends the walk instead of leading it elsewhere. Links are never followed.
#pragma once

#include "core/unique_fd.hpp"

#include <sys/stat.h>

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace zorvik::core {

// A chain of open folders from a top folder down, holding one descriptor however long it gets.
class FolderTrail {
 public:
  // Starts at a duplicate of the open folder `top_fd`.
  static std::expected<FolderTrail, std::error_code> start(int top_fd);

  // The folder at the end of the trail (opened O_RDONLY, so it can be listed and flushed).
  int fd() const { return current_.get(); }
  // How many folders below the top the trail ends; 0 at the top.
  std::size_t depth() const { return identities_.size() - 1; }

  // Goes down into the folder `name` of the current one, never through a link; with
  // `create_mode` it is made first when missing. `expected` (from the listing's fstatat) makes a
  // folder swapped for another since it was looked at fail with ESTALE.
  std::error_code down(const std::filesystem::path& name, std::optional<mode_t> create_mode = {},
                       const struct stat* expected = nullptr);

  // Back to the parent folder; ESTALE when ".." is no longer the folder the trail came from.
  std::error_code up();

 private:
  struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
  };
  FolderTrail(UniqueFd top, Identity identity);

  UniqueFd top_;
  UniqueFd current_;
  std::vector<Identity> identities_;  // of each folder from the top to the current one
};

// One entry met by `walk_folder`.
struct WalkEntry {
  int folder_fd;  // the open folder that holds the entry
  // That folder relative to the top, its names joined by "/" ("" at the top); kept as text, since
  // a deep tree's paths would cost a parsed name for every level each time one is built.
  std::string_view folder;
  std::string_view name;
  const struct stat& info;  // the entry itself, links not followed

  // `folder` and `name` joined: the entry relative to the top.
  std::string relative() const;
};

enum class WalkFailure {
  stop = 1,  // a folder that cannot be listed or entered, or an entry that cannot be read, ends
             // the walk with that error
  skip,      // such a folder or entry is left out and the walk goes on
};

struct FolderWalk {
  // A real folder, before its entries: false leaves it out (it is neither entered nor left).
  std::function<std::expected<bool, std::error_code>(const WalkEntry&)> enter = {};
  // Anything that is not a real folder: files, links, pipes, sockets, devices.
  std::function<std::error_code(const WalkEntry&)> entry = {};
  // A folder whose entries have all been visited, seen from its parent as `enter` saw it.
  std::function<std::error_code(const WalkEntry&)> leave = {};
  WalkFailure on_failure = WalkFailure::stop;
};

// Visits everything below the open folder `top_fd`, depth first, each folder's entries in the
// order the system lists them. An error that a callback returns ends the walk with it, as does
// ESTALE from climbing back (whatever `on_failure` says).
std::error_code walk_folder(int top_fd, const FolderWalk& walk);

// Asked before each entry is unlinked, with its path relative to the folder the removal started
// in (`name` first): an error makes that unlink fail with it.
using UnlinkCheck = std::function<std::error_code(const std::filesystem::path& relative)>;

// Removes `name` (a path relative to the open folder `parent_fd`, or absolute): a real folder with
// everything below it (links inside are removed as links), anything else as one entry. Goes on past
// a failure, so one file that stays keeps only itself and the folders above it; answers the first
// failure. A `name` already gone is no failure.
std::error_code remove_tree_at(int parent_fd, const std::filesystem::path& name,
                               const UnlinkCheck& before_unlink = {});

}  // namespace zorvik::core
