#include "core/write_target.hpp"

#include "core/beneath.hpp"
#include "core/dialog_paths.hpp"

#include <system_error>

namespace zorvik::core {

namespace {

// A ".." is resolved by the kernel after the link before it, which the lexical comparisons of
// the dialog's answers cannot see: no such path is taken.
bool has_parent_step(const std::filesystem::path& path) {
  for (const auto& part : path) {
    if (part == "..") {
      return true;
    }
  }
  return false;
}

}  // namespace

bool write_target_allowed(const std::filesystem::path& target,
                          const std::optional<std::filesystem::path>& project) {
  if (target.empty() || !target.is_absolute() || has_parent_step(target)) {
    return false;
  }
  const auto normal = target.lexically_normal();
  if (!normal.has_filename() || normal.filename() == ".") {
    return false;
  }
  if (dialog_returned(normal, DialogKind::saved)) {
    return true;
  }
  if (!project || project->empty()) {
    return false;
  }
  // The folder as far as it exists, links resolved; what is still to be made below it is plain
  // names, which the writer makes inside the project.
  std::error_code error;
  const auto folder = std::filesystem::weakly_canonical(normal.parent_path(), error);
  return !error && path_within(folder, *project);
}

bool write_folder_allowed(const std::filesystem::path& folder) {
  return !folder.empty() && folder.is_absolute() && !has_parent_step(folder) &&
         dialog_returned(folder, DialogKind::opened);
}

}  // namespace zorvik::core
