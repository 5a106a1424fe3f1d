#include "app/leftover_files.hpp"

#include "core/data_folder.hpp"
#include "core/program_files.hpp"
#include "core/runtime.hpp"
#include "core/temp_sweep.hpp"
#include "storage/data_dir.hpp"
#include "storage/move_record.hpp"
#include "store/project_folders.hpp"

namespace zorvik::app {

std::size_t remove_leftover_temp_files(const std::filesystem::path& data_folder,
                                       const std::filesystem::path& projects_root,
                                       const std::filesystem::path& cache_folder) {
  std::size_t removed = core::remove_stale_temp_files(data_folder, core::kDataFolders);
  if (!cache_folder.empty()) {
    removed += core::remove_stale_temp_files(cache_folder, core::kCacheFolders);
  }
  if (!projects_root.empty()) {
    removed += core::remove_stale_temp_files(projects_root, store::kProjectFolders, "*");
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
