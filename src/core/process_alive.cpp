#include "core/process_alive.hpp"

#include "core/number_text.hpp"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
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

// The whitespace-separated fields of /proc/<pid>/stat after the command name, which sits in
// parentheses and may hold anything.
std::optional<std::vector<std::string>> stat_fields(pid_t pid, std::size_t count) {
  const auto stat = read_proc_file("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) {
    return std::nullopt;
  }
  const auto name_end = stat->rfind(')');
  if (name_end == std::string::npos) {
    return std::nullopt;
  }
  std::istringstream stream(stat->substr(name_end + 1));
  std::vector<std::string> fields;
  std::string field;
  while (fields.size() < count && stream >> field) {
    fields.push_back(field);
  }
  if (fields.size() < count) {
    return std::nullopt;
  }
  return fields;
}

// When the process `pid` started, in nanoseconds since 1970 (to about a second); nothing when
// that cannot be told.
std::optional<std::uint64_t> process_started_unix_nanos(pid_t pid) {
  // The start time, in clock ticks since the boot, is the 20th field after the name.
  const auto fields = stat_fields(pid, 20);
  const auto system = read_proc_file("/proc/stat");
  const long ticks_per_second = ::sysconf(_SC_CLK_TCK);
  if (!fields || !system || ticks_per_second <= 0) {
    return std::nullopt;
  }
  const auto start_ticks = parse_whole_integer<std::uint64_t>(fields->back());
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

}  // namespace

bool process_may_still_run(pid_t pid, std::uint64_t seen_at_unix_nanos) {
  if (pid <= 0 || (::kill(pid, 0) != 0 && errno == ESRCH)) {
    return false;
  }
  // The start time is known to about a second and the clock may have been set meanwhile.
  constexpr std::uint64_t kSlackNanos = 10'000'000'000;
  const auto started = process_started_unix_nanos(pid);
  return !started || *started <= seen_at_unix_nanos + kSlackNanos;
}

std::optional<std::uint64_t> process_cpu_ticks(pid_t pid) {
  // After the name: the state, then utime and stime as the 12th and 13th fields.
  const auto fields = stat_fields(pid, 13);
  if (!fields) {
    return std::nullopt;
  }
  const auto user = parse_whole_integer<std::uint64_t>((*fields)[11]);
  const auto system = parse_whole_integer<std::uint64_t>((*fields)[12]);
  if (!user || !system) {
    return std::nullopt;
  }
  return *user + *system;
}

}  // namespace zorvik::core
