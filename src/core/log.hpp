// The program's one named log: a line on standard error per call, "[subsystem] message", with
// the level before the message where it is more than plain information ("[matte] warning: ...").
// Each line is formatted whole first and written in one locked write, so lines from two
// threads never interleave.
#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <utility>

namespace zorvik::core {

enum class LogLevel { info, warning, error };

// The line as written, its newline included.
std::string log_line_text(LogLevel level, std::string_view subsystem, std::string_view message);

// Writes one line, whole, to standard error; a failed write is dropped.
void log_message(LogLevel level, std::string_view subsystem, std::string_view message);

template <typename... Args>
void log(LogLevel level, std::string_view subsystem, fmt::format_string<Args...> format,
         Args&&... args) {
  log_message(level, subsystem, fmt::format(format, std::forward<Args>(args)...));
}

}  // namespace zorvik::core
