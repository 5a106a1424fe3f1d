/*
 * Prepares the folders that agent runs work in: a base under the system's temporary folder, shared
 * "work" and "prompts" folders inside it, and a new run folder for each call. Each shared folder
 * must be a real directory of this user, closed to others, before anything is put into it. Run
 * folders carry their process id, which lets a later call remove those whose process has ended.
 */
#include "ai/local/scratch_dirs.hpp"

#include "ai/local/local_texts.hpp"

#include <fmt/format.h>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <utility>

namespace zorvik::ai::local {

namespace {

constexpr std::string_view kRunPrefix = "run-";

std::error_code errno_code(int value) {
  return {value, std::generic_category()};
}

// Whether a run folder named "run-<pid>-…" belongs to a process that is still running.
bool owner_runs(std::string_view name) {
  if (!name.starts_with(kRunPrefix)) {
    return false;
  }
  const std::string rest(name.substr(kRunPrefix.size()));
  char* end = nullptr;
  const long pid = std::strtol(rest.c_str(), &end, 10);
  // For "run-4321-0-x" the number ends at the dash and gives 4321. Zero and negatives are refused
  // because kill would take them as process groups.
  if (end == rest.c_str() || *end != '-' || pid <= 0) {
    return false;
  }
  // Folders of this process are kept, as another thread may be using one.
  if (pid == ::getpid()) {
    return true;
  }
  // Signal 0 delivers nothing and only tests for existence. EPERM means that the process exists
  // but belongs to someone else.
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void sweep_stale_runs(const std::filesystem::path& work) {
  std::error_code ignored;
  for (std::filesystem::directory_iterator it(work, ignored), end; !ignored && it != end;
       it.increment(ignored)) {
    if (!owner_runs(it->path().filename().string())) {
      std::filesystem::remove_all(it->path(), ignored);
      // One folder that cannot be removed must not end the loop, whose condition reads this same
      // error.
      ignored.clear();
    }
  }
}

aicore::AiErrorKind scratch_failure(const std::error_code& error) {
  return aicore::AiErrorKind::internal(fmt::format(texts::kScratchFolder, error.message()));
}

}  // namespace

std::filesystem::path local_ai_work_dir() {
  std::error_code ignored;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ignored);
  if (temp.empty()) {
    temp = "/tmp";
  }
  return temp / "zorvik-local-ai";
}

std::error_code ensure_private_dir(const std::filesystem::path& folder) {
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    return errno_code(errno);
  }
  struct stat info {};
  // lstat looks at the entry itself; stat would follow a link and report its target.
  if (::lstat(folder.c_str(), &info) != 0) {
    return errno_code(errno);
  }
  if (!S_ISDIR(info.st_mode)) {
    return errno_code(ENOTDIR);  // a link or a file where our folder belongs
  }
  if (info.st_uid != ::geteuid()) {
    return errno_code(EPERM);
  }
  // An existing folder may be more open: 0755 & 0077 is 0055, so it is narrowed to 0700.
  if ((info.st_mode & 0077) != 0 && ::chmod(folder.c_str(), 0700) != 0) {
    return errno_code(errno);
  }
  return {};
}

aicore::AiKindResult<ScratchFolders> prepare_local_ai_dirs() {
  static std::atomic<std::uint64_t> next_run{0};
  const std::filesystem::path base = local_ai_work_dir();
  const std::filesystem::path work = base / "work";
  const std::filesystem::path prompts = base / "prompts";
  // The base comes first because mkdir makes a single level.
  for (const auto& folder : {base, work, prompts}) {
    if (const auto error = ensure_private_dir(folder)) {
      return std::unexpected(scratch_failure(error));
    }
  }
  sweep_stale_runs(work);
  // The counter separates calls within one process, also across threads; the process id separates
  // processes.
  auto run = core::TempFolder::create_in(
      work, fmt::format("{}{}-{}-", kRunPrefix, ::getpid(), next_run.fetch_add(1)));
  if (!run) {
    return std::unexpected(scratch_failure(run.error()));
  }
  return ScratchFolders{base, prompts, std::move(*run)};
}

}  // namespace zorvik::ai::local
