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

// A folder the clean-up looked at and leaves whole, with why (`store_errors.hpp`): `path`,
// `reason`.
struct KeptFolder {
  std::string path;
  std::string reason;
  static const core::record::Table& fields();
};

// `bytes`, `entries`, `freedBytes`, `leftovers`, `kept`: what is counted is what the clean-up
// removes; what it will not remove is named in `kept` instead.
struct TrashInfo {
  std::uint64_t bytes = 0;    // of the current candidates (after emptying: of what is left)
  std::uint32_t entries = 0;  // the current candidates (after emptying: left)
  std::uint64_t freed_bytes = 0;
  std::vector<std::string> leftovers;  // paths that stayed, and refusal texts
  std::vector<KeptFolder> kept;        // trash entries and orphans left alone, never counted
  static const core::record::Table& fields();
};

// What the clean-up removes: every entry of the trash folder but a link, then every orphan project
// folder under the projects root (a real folder, nothing in it but what the program writes in a
// project: its folders of `project_folders.hpp` at any depth and the project's document), in
// listing order. A custom projects root may be a folder the user keeps other things in, so an
// orphan holding anything else, or one that cannot be read through, is kept and named instead.
std::vector<std::filesystem::path> trash_candidates(const std::filesystem::path& data_dir,
                                                    const std::filesystem::path& projects_root,
                                                    std::span<const std::string> keep);

// Whether `folder` is a real folder holding nothing but what the program writes in a project (the
// orphan rule above): a new project whose first save was cut short is one, a folder of the
// user's with our folder names inside is not.
bool holds_only_program_files(const std::filesystem::path& folder);

// The commands.
TextResult<TrashInfo> store_trash_info(std::span<const std::string> keep);
TextResult<TrashInfo> store_empty_trash(std::span<const std::string> keep,
                                        const RemovalHooks& hooks = {});

}  // namespace zorvik::store
