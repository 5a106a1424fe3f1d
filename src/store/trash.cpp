#include "store/trash.hpp"

#include "storage/path_text.hpp"
#include "storage/paths.hpp"
#include "store/project_folders.hpp"
#include "store/project_store.hpp"
#include "store/storage_roots.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <string_view>

namespace zorvik::store {
namespace fs = std::filesystem;
namespace {

// `project.json`, or a temporary file the whole-file writer left while replacing it.
bool is_project_file_name(std::string_view name) {
  return name == kProjectFile || core::is_replace_temp_of(name, kProjectFile);
}

struct Candidate {
  fs::path path;
  bool orphan = false;  // a folder under the projects root, not an entry of the trash folder
};

std::vector<Candidate> candidates(const fs::path& data_dir, const fs::path& projects_root,
                                  std::span<const std::string> keep) {
  std::vector<Candidate> found;
  std::error_code error;
  for (fs::directory_iterator it(data_dir / kTrashFolder, error), end; !error && it != end;
       it.increment(error)) {
    found.push_back({.path = it->path(), .orphan = false});
  }
  error.clear();
  for (fs::directory_iterator it(projects_root, error), end; !error && it != end;
       it.increment(error)) {
    const auto name = storage::path_text(it->path().filename());
    if (!storage::is_project_id(name) || std::ranges::find(keep, name) != keep.end()) {
      continue;
    }
    std::error_code type_error;
    if (!it->is_directory(type_error) || type_error ||
        storage::exists_no_follow(it->path() / kProjectFile)) {
      continue;
    }
    found.push_back({.path = it->path(), .orphan = true});
  }
  return found;
}

TrashInfo measure(const std::vector<Candidate>& found) {
  TrashInfo info;
  for (const auto& candidate : found) {
    info.bytes += tree_size(candidate.path).bytes;
  }
  info.entries = static_cast<std::uint32_t>(found.size());
  return info;
}

bool is_real_folder(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

const core::record::Table& TrashInfo::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&TrashInfo::bytes>("bytes"),
      record::written<&TrashInfo::entries>("entries"),
      record::written<&TrashInfo::freed_bytes>("freedBytes"),
      record::written<&TrashInfo::leftovers>("leftovers"),
  };
  static constexpr record::Table kTable{"TrashInfo", kFields};
  return kTable;
}

std::vector<fs::path> trash_candidates(const fs::path& data_dir, const fs::path& projects_root,
                                       std::span<const std::string> keep) {
  std::vector<fs::path> paths;
  for (auto& candidate : candidates(data_dir, projects_root, keep)) {
    paths.push_back(std::move(candidate.path));
  }
  return paths;
}

std::vector<fs::path> foreign_entries(const fs::path& folder) {
  std::vector<fs::path> foreign;
  std::error_code error;
  fs::directory_iterator it(folder, error);
  for (const fs::directory_iterator end; !error && it != end; it.increment(error)) {
    const auto name = it->path().filename().native();
    struct stat info {};
    const bool known = ::lstat(it->path().c_str(), &info) == 0 &&
                       ((S_ISDIR(info.st_mode) && is_project_folder_name(name)) ||
                        (S_ISREG(info.st_mode) && is_project_file_name(name)));
    if (!known) {
      foreign.push_back(it->path());
    }
  }
  if (error) {
    // What it holds is unknown, so the folder stands for itself.
    return {folder};
  }
  return foreign;
}

TextResult<TrashInfo> store_trash_info(std::span<const std::string> keep) {
  auto roots = storage_roots();
  if (!roots) {
    return std::unexpected(std::move(roots.error()));
  }
  return measure(candidates(roots->data_dir, roots->projects_root, keep));
}

TextResult<TrashInfo> store_empty_trash(std::span<const std::string> keep,
                                        const RemovalHooks& hooks) {
  const auto held = begin_removal();
  if (!held) {
    return std::unexpected(held.error());
  }
  const auto* roots = &held->roots;
  const std::array<fs::path, 2> allowed = {roots->data_dir, roots->projects_root};
  std::uint64_t freed = 0;
  std::vector<std::string> leftovers;
  for (const auto& candidate : candidates(roots->data_dir, roots->projects_root, keep)) {
    if (candidate.orphan && is_real_folder(candidate.path)) {
      const auto foreign = foreign_entries(candidate.path);
      if (!foreign.empty()) {
        for (std::size_t i = 0; i < foreign.size() && i < kMaxLeftovers; ++i) {
          leftovers.push_back(storage::path_text(foreign[i]));
        }
        continue;
      }
    }
    auto removed = remove_tree(allowed, candidate.path, hooks);
    if (!removed) {
      leftovers.push_back(std::move(removed.error()));
      continue;
    }
    freed += removed->bytes;
    std::ranges::move(removed->leftovers, std::back_inserter(leftovers));
  }
  ::rmdir((roots->data_dir / kTrashFolder).c_str());  // only when empty; otherwise it stays
  auto info = measure(candidates(roots->data_dir, roots->projects_root, keep));
  info.freed_bytes = freed;
  info.leftovers = std::move(leftovers);
  return info;
}

}  // namespace zorvik::store
