// The clean-up: what `<data folder>/trash` holds, and orphan project folders (a project id for a
// name, no `project.json`, not among the ids the page knows). `store_trash_info` measures them
// and `store_empty_trash` removes them through the guarded removal.
#pragma once

#include "core/program_files.hpp"
#include "core/record.hpp"
#include "store/guarded_removal.hpp"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace zorvik::store {

using core::kTrashFolder;

struct TrashInfo {
  std::uint64_t bytes = 0;    // of the current candidates (after emptying: of what is left)
  std::uint32_t entries = 0;  // the current candidates (after emptying: left)
  std::uint64_t freed_bytes = 0;
  std::vector<std::string> leftovers;  // paths that stayed, and refusal texts
  static const core::record::Table& fields();
};

// Every entry of the trash folder, then every orphan project folder under the projects root, in
// listing order. A link to a folder counts as a folder here; its removal is refused later.
std::vector<std::filesystem::path> trash_candidates(const std::filesystem::path& data_dir,
                                                    const std::filesystem::path& projects_root,
                                                    std::span<const std::string> keep);

// What in an orphan project folder the program did not write there: anything but its folders
// (`project_folders.hpp`) and its own files (`project.json` and the writer's temporary files of
// it). A custom projects root may be a
// folder the user keeps other things in, so a folder holding anything else is never emptied.
std::vector<std::filesystem::path> foreign_entries(const std::filesystem::path& folder);

// The commands.
TextResult<TrashInfo> store_trash_info(std::span<const std::string> keep);
TextResult<TrashInfo> store_empty_trash(std::span<const std::string> keep,
                                        const RemovalHooks& hooks = {});

}  // namespace zorvik::store
