#include "app/leftover_files.hpp"

#include "core/atomic_file.hpp"
#include "core/runtime.hpp"
#include "storage/data_dir.hpp"

#include <array>
#include <string_view>

namespace zorvik::app {
namespace {

// The folders below the data folder that hold whole-file writes of their own.
constexpr std::array<std::string_view, 1> kDataFolders = {"crash"};

}  // namespace

std::size_t remove_leftover_temp_files(const std::filesystem::path& data_folder,
                                       const std::filesystem::path& projects_root) {
  // The places the program writes whole files to: the data folder's own files and the crash
  // session marker, `project.json` in each project folder and `source.json` in each imported
  // source's folder.
  static constexpr std::array<std::string_view, 2> kProjectFolders = {"*", "*/media/*"};
  std::size_t removed = core::remove_stale_replace_temps(data_folder, kDataFolders);
  removed += core::remove_stale_replace_temps(projects_root, kProjectFolders);
  return removed;
}

void start_leftover_temp_sweep() {
  core::Runtime::instance().spawn_blocking([] {
    const auto data_folder = storage::resolve_app_data_dir();
    const auto projects_root = storage::projects_root();
    if (data_folder && projects_root) {
      (void)remove_leftover_temp_files(*data_folder, *projects_root);
    } else if (data_folder) {
      (void)core::remove_stale_replace_temps(*data_folder, kDataFolders);
    }
  });
}

}  // namespace zorvik::app
