#include "store/project_delete.hpp"

#include "core/beneath.hpp"
#include "core/jobs.hpp"
#include "core/open_sessions.hpp"
#include "core/try.hpp"
#include "core/unique_fd.hpp"
#include "storage/path_text.hpp"
#include "storage/paths.hpp"
#include "store/project_store.hpp"
#include "store/shared_media.hpp"
#include "store/storage_roots.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace zorvik::store {
namespace fs = std::filesystem;
namespace {

// Stops every open session (card encodes) writing into `project` (canonical), one after
// another, each ended (its encoder collected and its partial file gone) before the next.
void stop_open_sessions(const fs::path& project) {
  auto& open = core::OpenSessionRegistry::instance();
  for (const auto& [session_id, session] : open.snapshot()) {
    const auto output = session->running_output();
    if (output && core::path_within(core::canonical_or_self(*output), project)) {
      open.cancel(session_id);
    }
  }
}

// Removes a shared file the project alone used, and its licence record. Only regular files go:
// a folder or a link of that name stays, whatever the project says.
void remove_shared_file(const fs::path& file, const fs::path& data_dir, const RemovalHooks& hooks,
                        ProjectDeleteReport& report) {
  const auto is_regular = [](const fs::path& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  };
  if (storage::exists_no_follow(file) && !is_regular(file)) {
    return;
  }
  const std::array<fs::path, 1> roots = {data_dir};
  const std::array<fs::path, 2> targets = {
      fs::path(file.native() + std::string(kLicenseRecordSuffix)), file};
  for (const auto& target : targets) {
    if (!is_regular(target)) {
      continue;
    }
    // A refusal (the file lies outside the data folder once resolved) leaves it alone.
    if (auto outcome = remove_tree(roots, target, hooks)) {
      report.freed_bytes += outcome->bytes;
      report.files += outcome->files;
      std::ranges::move(outcome->leftovers, std::back_inserter(report.leftovers));
    }
  }
  if (!storage::metadata_readable(file)) {
    report.shared_removed.push_back(storage::path_text(file));
  }
}

// Takes the project out of the listing before anything of it goes: without `project.json` the
// folder is an orphan, so a deletion cut short (a kill, a power loss) leaves what the clean-up
// removes, never a listed project with part of its footage. The folder is reached through
// descriptors below its allowed root, as the removal reaches it, and synced so that the name is
// gone on disk before the first file goes.
// Answers what went with it.
std::expected<TreeSize, std::error_code> unlist_project(const DeleteTarget& target,
                                                        const RemovalHooks& hooks) {
  const auto os_error = [] {
    return std::unexpected(std::error_code(errno, std::generic_category()));
  };
  const core::UniqueFd root(::open(target.root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!root) {
    return os_error();
  }
  const auto folder = TRY(core::open_folder_beneath(
      root.get(), target.canonical.lexically_relative(target.root), false));
  struct stat info {};
  if (::fstatat(folder.get(), kProjectFile, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return TreeSize{};  // not listed already
  }
  if (hooks.before_unlink) {
    if (auto refused = hooks.before_unlink(target.canonical / kProjectFile)) {
      return std::unexpected(refused);
    }
  }
  if (::unlinkat(folder.get(), kProjectFile, 0) != 0) {
    return errno == ENOENT ? std::expected<TreeSize, std::error_code>(TreeSize{}) : os_error();
  }
  (void)::fsync(folder.get());
  if (S_ISLNK(info.st_mode)) {
    return TreeSize{};  // a link counts nothing, as in the removal
  }
  return TreeSize{.bytes = static_cast<std::uint64_t>(info.st_size), .files = 1};
}

}  // namespace

const core::record::Table& ProjectDeleteReport::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&ProjectDeleteReport::deleted>("deleted"),
      record::written<&ProjectDeleteReport::freed_bytes>("freedBytes"),
      record::written<&ProjectDeleteReport::files>("files"),
      record::written<&ProjectDeleteReport::cancelled_jobs>("cancelledJobs"),
      record::written<&ProjectDeleteReport::shared_removed>("sharedRemoved"),
      record::written<&ProjectDeleteReport::shared_kept>("sharedKept"),
      record::written<&ProjectDeleteReport::leftovers>("leftovers"),
  };
  static constexpr record::Table kTable{"ProjectDeleteReport", kFields};
  return kTable;
}

TextResult<ProjectDeleteReport> store_delete_project(std::string_view id,
                                                     const RemovalHooks& hooks) {
  TRY(validate_project_id(id));
  const auto held = TRY(begin_removal());
  const auto* roots = &held.roots;
  ProjectDeleteReport report;
  const auto folder = roots->projects_root / id;
  if (!storage::exists_no_follow(folder)) {
    return report;
  }
  std::vector<fs::path> allowed = {roots->data_dir, roots->projects_root};
  std::error_code temp_error;
  if (auto temp = fs::temp_directory_path(temp_error); !temp_error) {
    allowed.push_back(std::move(temp));
  }
  // Checked before anything is stopped: a folder that is a link, or lies elsewhere, is refused
  // with nothing cancelled.
  const auto target = TRY(check_delete_target(allowed, folder));
  report.deleted = true;

  stop_open_sessions(target.canonical);
  report.cancelled_jobs = static_cast<std::uint32_t>(core::cancel_jobs_under(target.canonical));
  core::wait_for_jobs_under(target.canonical, kJobsEndWait);

  // Chosen while the project's own `project.json` is still there to say what it uses.
  auto shared = choose_shared_files(roots->data_dir, roots->projects_root, id);
  report.shared_kept = shared.kept;

  const auto unlisted = unlist_project(target, hooks);
  if (!unlisted) {
    // Still listed, and so still whole: nothing else of it is removed.
    report.deleted = false;
    report.leftovers.push_back(storage::path_text(target.canonical / kProjectFile));
    return report;
  }
  auto removed = TRY(remove_tree(allowed, folder, hooks));
  report.freed_bytes = unlisted->bytes + removed.bytes;
  report.files = unlisted->files + removed.files;
  report.leftovers = std::move(removed.leftovers);
  // A folder that is still there was not deleted, whatever was removed from it; the leftovers
  // name what stays, the folder itself when nothing in it could be named.
  if (storage::exists_no_follow(folder)) {
    report.deleted = false;
    if (report.leftovers.empty()) {
      report.leftovers.push_back(storage::path_text(target.canonical));
    }
  }

  for (const auto& file : shared.to_remove) {
    remove_shared_file(file, roots->data_dir, hooks, report);
  }
  return report;
}

}  // namespace zorvik::store
