#include "core/log.hpp"

#include <unistd.h>

#include <cerrno>
#include <mutex>

namespace zorvik::core {
namespace {

std::string_view level_word(LogLevel level) {
  switch (level) {
    case LogLevel::info:
      return {};
    case LogLevel::warning:
      return "warning";
    case LogLevel::error:
      return "error";
  }
  return {};
}

// One writer at a time: a write to a pipe or terminal may be cut short, and the rest of a line
// must follow before another thread's line begins.
std::mutex& log_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::string log_line_text(LogLevel level, std::string_view subsystem, std::string_view message) {
  const std::string_view word = level_word(level);
  if (word.empty()) {
    return fmt::format("[{}] {}\n", subsystem, message);
  }
  return fmt::format("[{}] {}: {}\n", subsystem, word, message);
}

void log_message(LogLevel level, std::string_view subsystem, std::string_view message) {
  const std::string line = log_line_text(level, subsystem, message);
  const std::lock_guard lock(log_mutex());
  std::string_view rest = line;
  while (!rest.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, rest.data(), rest.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return;
    }
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace zorvik::core
