// The file the crash reporter child writes for a fatal signal of the application
// (`crash/minidumps/zorvik-<time>-<pid>.json`), and the event the next start's collector makes
// of it. Module names are file names only, so no path of the user's ever goes into it.
#pragma once

#include "core/record.hpp"
#include "crash/crash_event.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorvik::crash {

struct NativeCrashFile {
  std::uint32_t schema = 1;
  std::string signal;                  // "SIGSEGV", or "signal <n>"
  std::string code;                    // "SEGV_MAPERR", or the number
  std::optional<std::string> address;  // the faulting address of a memory fault, "0x…"
  std::optional<std::string> module;   // the file holding the failing instruction
  std::optional<std::string> offset;   // the instruction's offset in it, "0x…"
  std::optional<std::string> thread;   // the failing thread's name
  std::vector<std::string> frames;     // "<module>+0x<offset>", or "0x<address>"
  std::string version;
  std::uint64_t time = 0;  // milliseconds since 1970
  std::uint32_t pid = 0;
  std::vector<std::string> trail;  // the breadcrumbs the reporter was handed, oldest first

  bool operator==(const NativeCrashFile&) const = default;
  static const core::record::Table& fields();
};

// "zorvik-<time>-<pid>.json".
std::string native_crash_file_name(std::uint64_t time, std::uint32_t pid);
// Longer than 10 characters, "zorvik-" first and ".json" last (compared in lower case).
bool is_native_crash_file_name(std::string_view name);

// Source "linux-crash"; message "Linux crash: <signal> in <module or ?> (<code>)" with " +<offset>"
// when known; error type "<signal> <code>"; the frames as the stack trace; data `signal`,
// `address` and `thread` when known; tag "native-crash"; the file's version, time and trail.
CrashEvent native_crash_event(const NativeCrashFile& file);

}  // namespace zorvik::crash
