#include "app/leftover_files.hpp"

#include "core/data_folder.hpp"
#include "core/folder_walk.hpp"
#include "core/process_alive.hpp"
#include "core/program_files.hpp"
#include "core/runtime.hpp"
#include "core/temp_output.hpp"
#include "core/temp_sweep.hpp"
#include "core/unique_fd.hpp"
#include "files/path_guard.hpp"
#include "render/render_command.hpp"
#include "storage/data_dir.hpp"
#include "storage/move_record.hpp"
#include "storage/paths.hpp"
#include "store/project_folders.hpp"
#include "store/trash.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorvik::app {
namespace {

constexpr std::string_view kRenderFolder = "render";

// A render's output while it is encoded ("<stem>.part.mp4", or "<stem>.part-<n>.mp4" when that
// name was taken, beside its target in the project's `render` folder) carries no process id: one
// whose last change is older than this run was left by a render the last run was killed in, and the
// next render writes a new version folder, so nothing would ever take it. One of this run's own
// renders is younger than the run.
bool is_dead_render_part(const core::WalkEntry& entry) {
  const std::filesystem::path name(entry.name);
  if (!S_ISREG(entry.info.st_mode) || !core::is_fixed_part_name(name) ||
      files::path_ext_lower(name) != "mp4") {
    return false;
  }
  const auto changed =
      static_cast<std::uint64_t>(std::max<std::int64_t>(entry.info.st_mtim.tv_sec, 0)) *
          1'000'000'000 +
      static_cast<std::uint64_t>(entry.info.st_mtim.tv_nsec);
  return !core::process_may_still_run(::getpid(), changed);
}

std::size_t remove_dead_render_parts(int project_fd) {
  const core::UniqueFd render(::openat(project_fd, std::string(kRenderFolder).c_str(),
                                       O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!render) {
    return 0;
  }
  std::size_t removed = 0;
  const core::FolderWalk walk{
      .enter = [](const core::WalkEntry& entry) -> std::expected<bool, std::error_code> {
        return entry.folder.empty() || std::ranges::count(entry.folder, '/') + 1 <
                                           static_cast<std::ptrdiff_t>(files::kMaxRelPathNames);
      },
      .entry = [&](const core::WalkEntry& entry) -> std::error_code {
        if (is_dead_render_part(entry) &&
            ::unlinkat(entry.folder_fd, std::string(entry.name).c_str(), 0) == 0) {
          ++removed;
        }
        return {};
      },
      .leave = {},
      .on_failure = core::WalkFailure::skip};
  (void)core::walk_folder(render.get(), walk);
  return removed;
}

// Every project folder of the root (`storage::is_project_folder`: a real folder holding the
// store's `project.json`, or one holding nothing but the program's files, as a new project whose
// first save was cut short), each whole: the page writes wherever a project's relative paths lead
// (`files_write_png`), so no list of folders can name them all. A folder of the user's in a root
// they chose, or a link in the root, is no project and is never looked into; inside a project the
// walk follows no link and goes no deeper than the longest path the project-file commands accept.
// Only names that carry a writer's process id are removed, and only once that writer is gone, so
// walking the user's own files there is safe.
std::size_t remove_leftovers_in_projects(const std::filesystem::path& root) {
  std::size_t removed = core::remove_stale_temp_files(root, {});
  std::error_code error;
  std::filesystem::directory_iterator it(root, error);
  for (const std::filesystem::directory_iterator end; !error && it != end; it.increment(error)) {
    const auto& project = it->path();
    const std::string id = project.filename().native();
    if (!storage::is_project_folder(root, id) &&
        !(storage::is_project_id(id) && store::holds_only_program_files(project))) {
      continue;
    }
    const core::UniqueFd project_fd(
        ::open(project.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!project_fd) {
      continue;  // gone, or made a link, since it was listed
    }
    removed += core::remove_stale_temp_files_in_tree(project, store::kProjectFolders,
                                                     files::kMaxRelPathNames);
    // A render the last run was closed or killed in leaves its whole work folder, and its output
    // half written.
    removed += render::remove_ownerless_work_folders(project);
    removed += remove_dead_render_parts(project_fd.get());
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
