#include "core/atomic_file.hpp"

#include "core/clock.hpp"
#include "core/file_copy.hpp"
#include "core/number_text.hpp"
#include "core/unique_fd.hpp"
#include "core/utf8.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zorvik::core {
namespace {

std::error_code last_error() {
  return {errno, std::generic_category()};
}

FileWriteError failure(FileWriteStep step, std::filesystem::path path, std::error_code error) {
  return FileWriteError{step, std::move(path), error};
}

// Writes all bytes to a fresh file `name` in the open folder and flushes them to the disk. The
// caller removes the file after a failure (unless it could not be created at all).
std::error_code write_and_flush(int folder_fd, const std::filesystem::path& name,
                                std::string_view bytes, unsigned permissions) {
  // The name is new: an entry already there (a link left in its place) is never written through.
  const int fd = ::openat(folder_fd, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permissions);
  if (fd < 0) {
    return last_error();
  }
  std::error_code error = write_all(fd, bytes);
  if (!error && ::fsync(fd) != 0) {
    error = last_error();
  }
  // A failing close can report a delayed write error on some file systems.
  if (::close(fd) != 0 && !error) {
    error = last_error();
  }
  return error;
}

// Makes a rename durable. The new content is already in place when this runs, so a failure here
// is not reported: the move did happen.
// `at` may be an O_PATH descriptor, which cannot be flushed itself.
void flush_folder_of(int at, const std::filesystem::path& entry) {
  const auto folder = entry.parent_path();
  const UniqueFd fd(
      ::openat(at, folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) {
    ::fsync(fd.get());
  }
}

// The temporary name of `write_file_replace` for a target named `name`.
std::string temp_name_for(const std::filesystem::path& name) {
  std::string text = name.string();
  if (text.empty() || !is_valid_utf8(text)) {
    text = "file";
  }
  return "." + text + "." + std::to_string(::getpid()) + "." + std::to_string(unix_nanos_now()) +
         ".tmp";
}

// A temporary name of `write_file_replace`, taken apart.
struct TempName {
  pid_t pid = 0;
  std::uint64_t named_at_nanos = 0;
};

// ".<name>.<pid>.<nanoseconds>.tmp" with a name that is not empty.
std::optional<TempName> parse_temp_name(std::string_view name) {
  constexpr std::string_view kSuffix = ".tmp";
  if (!name.starts_with('.') || !name.ends_with(kSuffix) || name.size() <= 1 + kSuffix.size()) {
    return std::nullopt;
  }
  std::string_view rest = name.substr(1, name.size() - 1 - kSuffix.size());
  const auto nanos_dot = rest.rfind('.');
  if (nanos_dot == std::string_view::npos) {
    return std::nullopt;
  }
  const auto nanos = parse_whole_integer<std::uint64_t>(rest.substr(nanos_dot + 1));
  rest = rest.substr(0, nanos_dot);
  const auto pid_dot = rest.rfind('.');
  if (!nanos || pid_dot == std::string_view::npos || pid_dot == 0) {
    return std::nullopt;
  }
  const auto pid = parse_whole_integer<std::uint64_t>(rest.substr(pid_dot + 1));
  if (!pid || *pid == 0 || *pid > static_cast<std::uint64_t>(INT_MAX)) {
    return std::nullopt;
  }
  return TempName{static_cast<pid_t>(*pid), *nanos};
}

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
bool writer_may_run(const TempName& name) {
  if (::kill(name.pid, 0) != 0 && errno == ESRCH) {
    return false;
  }
  // The start time is known to about a second and the clock may have been set meanwhile.
  constexpr std::uint64_t kSlackNanos = 10'000'000'000;
  const auto started = process_started_unix_nanos(name.pid);
  return !started || *started <= name.named_at_nanos + kSlackNanos;
}

using FolderFd = UniqueFd;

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

bool is_kind(int folder_fd, const dirent& entry, unsigned char kind, mode_t mode) {
  if (entry.d_type != DT_UNKNOWN) {
    return entry.d_type == kind;
  }
  struct stat info {};
  return ::fstatat(folder_fd, entry.d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         (info.st_mode & S_IFMT) == mode;
}

std::size_t sweep_folder(int folder_fd) {
  std::vector<std::string> stale;
  for_each_entry(folder_fd, [&](const dirent& entry) {
    const auto name = parse_temp_name(entry.d_name);
    if (name && is_kind(folder_fd, entry, DT_REG, S_IFREG) && !writer_may_run(*name)) {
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
void sweep_below(int folder_fd, std::span<const std::string_view> names, std::size_t& removed) {
  if (names.empty()) {
    removed += sweep_folder(folder_fd);
    return;
  }
  std::vector<std::string> next;
  if (names.front() == "*") {
    for_each_entry(folder_fd, [&](const dirent& entry) {
      if (is_kind(folder_fd, entry, DT_DIR, S_IFDIR)) {
        next.emplace_back(entry.d_name);
      }
    });
  } else if (names.front() != "..") {
    next.emplace_back(names.front());
  }
  for (const auto& name : next) {
    const FolderFd child(
        ::openat(folder_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (child) {
      sweep_below(child.get(), names.subspan(1), removed);
    }
  }
}

}  // namespace

std::string FileWriteError::os_text() const {
  return error ? error.message() : std::string();
}

std::filesystem::path replace_temp_path(const std::filesystem::path& target) {
  return target.parent_path() / temp_name_for(target.filename());
}

FileWriteResult write_file_replace(const std::filesystem::path& target, std::string_view bytes,
                                   unsigned permissions) {
  if (target.empty() || !target.has_filename()) {
    return std::unexpected(failure(FileWriteStep::no_parent_folder, target, {}));
  }
  const auto folder = target.parent_path();
  if (!folder.empty()) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
      return std::unexpected(failure(FileWriteStep::create_folder, folder, error));
    }
  }
  const FolderFd folder_fd(
      ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder_fd) {
    return std::unexpected(failure(FileWriteStep::write, folder, last_error()));
  }
  return write_file_replace_in(folder_fd.get(), folder, target.filename(), bytes, permissions);
}

FileWriteResult write_file_replace_in(int folder_fd, const std::filesystem::path& folder,
                                      const std::filesystem::path& name, std::string_view bytes,
                                      unsigned permissions) {
  if (name.empty() || name.has_parent_path() || name == "." || name == "..") {
    return std::unexpected(failure(FileWriteStep::no_parent_folder, folder / name, {}));
  }
  const std::filesystem::path temp = temp_name_for(name);
  if (const auto error = write_and_flush(folder_fd, temp, bytes, permissions)) {
    if (error != std::errc::file_exists) {
      ::unlinkat(folder_fd, temp.c_str(), 0);
    }
    return std::unexpected(failure(FileWriteStep::write, folder / temp, error));
  }
  if (::renameat(folder_fd, temp.c_str(), folder_fd, name.c_str()) != 0) {
    const auto error = last_error();
    ::unlinkat(folder_fd, temp.c_str(), 0);
    return std::unexpected(failure(FileWriteStep::replace, folder / name, error));
  }
  flush_folder_of(folder_fd, name);
  return {};
}

std::error_code move_into_place(const std::filesystem::path& from,
                                const std::filesystem::path& target) {
  if (::rename(from.c_str(), target.c_str()) != 0) {
    return last_error();
  }
  flush_folder_of(AT_FDCWD, target);
  return {};
}

std::error_code move_into_place_at(int from_folder_fd, const std::filesystem::path& from,
                                   int target_folder_fd, const std::filesystem::path& target) {
  if (::renameat(from_folder_fd, from.c_str(), target_folder_fd, target.c_str()) != 0) {
    return last_error();
  }
  flush_folder_of(target_folder_fd, target);
  return {};
}

std::size_t remove_stale_replace_temps(const std::filesystem::path& root,
                                       std::span<const std::string_view> below) {
  std::size_t removed = 0;
  const FolderFd root_fd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root_fd) {
    return removed;
  }
  removed += sweep_folder(root_fd.get());
  for (const std::string_view pattern : below) {
    std::vector<std::string_view> names;
    std::size_t start = 0;
    while (start <= pattern.size()) {
      const auto end = std::min(pattern.find('/', start), pattern.size());
      if (const auto name = pattern.substr(start, end - start); !name.empty() && name != ".") {
        names.push_back(name);
      }
      start = end + 1;
    }
    if (!names.empty()) {
      sweep_below(root_fd.get(), names, removed);
    }
  }
  return removed;
}

}  // namespace zorvik::core
