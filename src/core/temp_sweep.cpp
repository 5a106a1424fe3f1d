#include "core/temp_sweep.hpp"

#include "core/number_text.hpp"
#include "core/unique_fd.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zorvik::core {
namespace {

std::optional<std::string> read_proc_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::stringstream text;
  text << file.rdbuf();
  return file.bad() ? std::nullopt : std::optional(text.str());
}

// When the process `pid` started, in nanoseconds since 1970 (to about a second); nothing when
// that cannot be told.
std::optional<std::uint64_t> process_started_unix_nanos(pid_t pid) {
  const auto stat = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
  const auto system = read_proc_file("/proc/stat");
  const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  if (!stat || !system || ticks_per_second <= 0) {
    return std::nullopt;
  }
  // The command name in parentheses may hold anything; the fields after it are numbers, the
  // start time (in clock ticks since the boot) the 20th of them.
  const auto name_end = stat->rfind(')');
  if (name_end == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream fields(stat->substr(name_end + 1));
  std::string field;
  for (int index = 0; index < 20 && fields >> field; ++index) {
  }
  const auto start_ticks = parse_whole_integer<std::uint64_t>(field);
  const auto boot_line = system->find("\nbtime ");
  if (!start_ticks || boot_line == std::string::npos) {
    return std::nullopt;
  }
  const auto boot_start = boot_line + 7;
  const auto boot_seconds = parse_whole_integer<std::uint64_t>(
      std::string_view(*system).substr(boot_start, system->find('\n', boot_start) - boot_start));
  if (!boot_seconds) {
    return std::nullopt;
  }
  constexpr std::uint64_t kNanosPerSecond = 1'000'000'000;
  const auto ticks = static_cast<std::uint64_t>(ticks_per_second);
  return *boot_seconds * kNanosPerSecond + *start_ticks / ticks * kNanosPerSecond +
         *start_ticks % ticks * kNanosPerSecond / ticks;
}

// Whether the process that named a temporary file may still be writing it. A process with that
// id that started clearly after the name was made is another one: ids are handed on, most of all
// after a restart of the machine.
bool writer_may_run(pid_t pid, std::uint64_t named_at_nanos) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) {
    return false;
  }
  // The start time is known to about a second and the clock may have been set meanwhile.
  constexpr std::uint64_t kSlackNanos = 10'000'000'000;
  const auto started = process_started_unix_nanos(pid);
  return !started || *started <= named_at_nanos + kSlackNanos;
}

// Calls `visit` with each entry of the open folder, "." and ".." left out.
template <typename Visit>
void for_each_entry(int folder_fd, Visit&& visit) {
  // A descriptor of its own: the listing's position is not shared with `folder_fd`.
  const int listing_fd = ::openat(folder_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing_fd < 0) {
    return;
  }
  DIR* listing = ::fdopendir(listing_fd);
  if (listing == nullptr) {
    ::close(listing_fd);
    return;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") {
      visit(*entry);
    }
  }
  ::closedir(listing);
}

bool is_folder(int folder_fd, const dirent& entry) {
  if (entry.d_type != DT_UNKNOWN) {
    return entry.d_type == DT_DIR;
  }
  struct stat info {};
  return ::fstatat(folder_fd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         S_ISDIR(info.st_mode);
}

// A temporary file of the program in the open folder whose writer is gone.
bool is_stale_temp(int folder_fd, const char* name, bool part_outputs) {
  const auto owner = program_temp_owner(name, part_outputs);
  if (!owner) {
    return false;
  }
  struct stat info {};
  if (::fstatat(folder_fd, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
    return false;
  }
  // A name without its own time was made no later than the file was last written.
  const auto named_at = owner->named_at_nanos.value_or(
      static_cast<std::uint64_t>(std::max<std::int64_t>(info.st_mtim.tv_sec, 0)) * 1'000'000'000 +
      static_cast<std::uint64_t>(info.st_mtim.tv_nsec));
  return !writer_may_run(owner->pid, named_at);
}

std::size_t sweep_folder(int folder_fd, bool part_outputs) {
  std::vector<std::string> stale;
  for_each_entry(folder_fd, [&](const dirent& entry) {
    if (is_stale_temp(folder_fd, entry.d_name, part_outputs)) {
      stale.emplace_back(entry.d_name);
    }
  });
  std::size_t removed = 0;
  for (const auto& name : stale) {
    removed += ::unlinkat(folder_fd, name.c_str(), 0) == 0 ? 1 : 0;
  }
  return removed;
}

// Sweeps the folders that `names` (folder names, "*" for every folder) lead to from the open
// folder, opening each one without following a link.
void sweep_below(int folder_fd, std::span<const std::string_view> names, bool part_outputs,
                 std::size_t& removed) {
  if (names.empty()) {
    removed += sweep_folder(folder_fd, part_outputs);
    return;
  }
  std::vector<std::string> next;
  if (names.front() == "*") {
    for_each_entry(folder_fd, [&](const dirent& entry) {
      if (is_folder(folder_fd, entry)) {
        next.emplace_back(entry.d_name);
      }
    });
  } else if (names.front() != "..") {
    next.emplace_back(names.front());
  }
  for (const auto& name : next) {
    const UniqueFd child(
        ::openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (child) {
      sweep_below(child.get(), names.subspan(1), part_outputs, removed);
    }
  }
}

// The folder names of a "/"-separated path, empty names and "." left out.
void append_names(std::string_view path, std::vector<std::string_view>& names) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto end = std::min(path.find('/', start), path.size());
    if (const auto name = path.substr(start, end - start); !name.empty() && name != ".") {
      names.push_back(name);
    }
    start = end + 1;
  }
}

}  // namespace

std::size_t remove_stale_temp_files(const std::filesystem::path& root,
                                    std::span<const ProgramFolder> folders,
                                    std::string_view within) {
  std::size_t removed = 0;
  const UniqueFd root_fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root_fd) {
    return removed;
  }
  removed += sweep_folder(root_fd.get(), false);
  std::vector<std::string_view> prefix;
  append_names(within, prefix);
  if (!prefix.empty()) {
    sweep_below(root_fd.get(), prefix, false, removed);
  }
  for (const auto& folder : folders) {
    auto names = prefix;
    append_names(folder.path, names);
    if (names.size() > prefix.size()) {
      sweep_below(root_fd.get(), names, folder.holds_part_outputs, removed);
    }
  }
  return removed;
}

}  // namespace zorvik::core
