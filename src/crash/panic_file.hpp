// Panic files: one `crash/panic-<time>-<pid>.json` per fatal error of the program itself (an
// uncaught exception that reaches std::terminate, or the program's own fatal-error path),
// written on the failing thread before the process ends and reported by the next start's
// collector. Nothing is sent from here.
#pragma once

#include "core/record.hpp"

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::crash {

// `panic-<time>-<pid>.json`, pretty-printed with two spaces, members in this order.
struct CrashFile {
  std::uint32_t schema = 1;
  std::string message;                   // scrubbed, at most 2000 characters
  std::optional<std::string> location;   // "file:line:column", scrubbed, at most 400
  std::optional<std::string> thread;     // scrubbed, at most 100
  std::optional<std::string> backtrace;  // scrubbed, at most 10000
  std::string version;
  std::string os;
  std::string arch;
  std::uint64_t time = 0;  // milliseconds since 1970
  std::vector<std::string> trail;

  bool operator==(const CrashFile&) const = default;
  // `schema`, `message`, `version`, `os`, `arch` and `time` are required when read; the others
  // may be missing (or null).
  static const core::record::Table& fields();
};

// What a fatal error tells of itself.
struct PanicInfo {
  std::string message;
  std::optional<std::string> location;
};

// "file:line:column".
std::string source_location_text(const std::source_location& where);

// The hook's body: when the crash session state exists, writes the panic file of `panic` (the
// last-panic slot, the thread's name, a backtrace taken now and the trail, each scrubbed and
// cut) and answers its path. Never waits for a lock and never fails its caller.
std::optional<std::filesystem::path> write_panic_file(const PanicInfo& panic);

// Puts the panic hook in front of the std::terminate handler installed before it, which it runs
// afterwards. Once per process.
void install_panic_hook();

// True once the panic hook wrote a file in this process: the abort that follows is the same
// failure and is not reported again as a native crash.
bool panic_hook_ran();

// ---- Inner steps, usable on their own ----

// The record for a panic at `time`: `message` extended by the last-panic slot as the hook does,
// each text scrubbed and cut, the fixed version, "linux" and "x86_64".
CrashFile panic_record(PanicInfo panic, std::optional<std::string> thread,
                       std::optional<std::string> backtrace, std::vector<std::string> trail,
                       std::uint64_t time);

// Creates the crash folder with its parents and writes `record` to a new file: `panic-<time>-
// <pid>.json`, else the first free `panic-<time>-<pid>-<n>.json` for n = 1..99. Nothing when the
// folder cannot be made, every name is taken or another creation error occurs.
std::optional<std::filesystem::path> write_crash_file(const std::filesystem::path& crash_folder,
                                                      const CrashFile& record, pid_t pid);

// The panic files in `crash_folder`: names of at least 6 characters, valid UTF-8, starting with
// "panic-" and ending with ".json", sorted by path. An unreadable folder gives none.
std::vector<std::filesystem::path> list_panic_files(const std::filesystem::path& crash_folder);

// The time in a panic file's name: the decimal number right after "panic-" up to the first "-"
// or "."; a leading "+" is accepted; a "-", another character, no digits or overflow: nothing.
std::optional<std::uint64_t> panic_file_time(std::string_view file_name);

// The message that starts a failure inside code that must not unwind; such a message carries
// the panic before it.
inline constexpr std::string_view kCannotUnwind = "panic in a function that cannot unwind";

}  // namespace zorvik::crash
