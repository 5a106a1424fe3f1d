#include "app/leftover_files.hpp"

#include "core/data_folder.hpp"
#include "core/program_files.hpp"
#include "core/runtime.hpp"
#include "core/temp_sweep.hpp"
#include "files/path_guard.hpp"
#include "render/render_command.hpp"
#include "storage/data_dir.hpp"
#include "storage/move_record.hpp"
#include "store/project_folders.hpp"

#include <sys/stat.h>
#include <set>
#include <utility>

namespace zorvik::app {
namespace {

// Every project folder of the root, each whole: the page writes wherever a project's relative
// paths lead (`files_write_png`), so no list of folders can name them all. A project that is a
// link to a folder elsewhere is a project too, swept once however many entries lead to it; inside
// a project the walk follows no link and goes no deeper than the longest path the project-file
// commands accept. Only names that carry a writer's process id are removed, and only once that
// writer is gone, so walking the user's own files there is safe.
std::size_t remove_leftovers_in_projects(const std::filesystem::path& root) {
  std::size_t removed = core::remove_stale_temp_files(root, {});
  std::set<std::pair<dev_t, ino_t>> swept;
  std::error_code error;
  std::filesystem::directory_iterator it(root, error);
  for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
    struct stat info {};
    if (::stat(it->path().c_str(), &info) != 0 || !S_ISDIR(info.st_mode) ||
        !swept.emplace(info.st_dev, info.st_ino).second) {
      continue;
    }
    removed += core::remove_stale_temp_files_in_tree(it->path(), store::kProjectFolders,
                                                     files::kMaxRelPathNames);
    // A render the last run was closed or killed in leaves its whole work folder.
    removed += render::remove_ownerless_work_folders(it->path());
  }
  return removed;
}

}  // namespace

std::size_t remove_leftover_temp_files(const std::filesystem::path& data_folder,
                                       const std::filesystem::path& projects_root,
                                       const std::filesystem::path& cache_folder) {
  std::size_t removed = core::remove_stale_temp_files(data_folder, core::kDataFolders);
  if (!cache_folder.empty()) {
    removed += core::remove_stale_temp_files(cache_folder, core::kCacheFolders);
  }
  if (!projects_root.empty()) {
    removed += remove_leftovers_in_projects(projects_root);
  }
  return removed;
}

void start_leftover_temp_sweep() {
  core::Runtime::instance().spawn_blocking([] {
    const auto data_folder = storage::resolve_app_data_dir();
    if (!data_folder) {
      return;
    }
    (void)storage::remove_dead_move_staging(*data_folder);
    const auto projects_root = storage::projects_root();
    const auto cache_folder = core::app_cache_folder();
    (void)remove_leftover_temp_files(*data_folder, projects_root.value_or(std::filesystem::path()),
                                     cache_folder.value_or(""));
  });
}

}  // namespace zorvik::app
