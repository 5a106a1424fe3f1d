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

}  // namespace zorvik::core
