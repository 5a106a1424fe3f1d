// The start-up collector: once per start, on the blocking pool, it tidies the crash folder and,
// while crash reporting is on, reports what the earlier runs left: the unclean exit told by the
// session marker, panic files, and native crashes (the crash reporter's files, and the Windows
// Error Reporting reports and crash dumps of the application where such folders exist). Every
// report goes through `send_crash_event`; what it does not reach waits for the next start.
#pragma once

#include "core/crash_session.hpp"
#include "crash/crash_event.hpp"
#include "crash/wer_reader.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace zorvik::crash {

inline constexpr std::uint64_t kCrashReportMaxAgeMillis = 7ull * 24 * 60 * 60 * 1000;
inline constexpr std::size_t kMaxWaitingPanicFiles = 50;
inline constexpr std::size_t kMaxReportsPerStage = 10;
inline constexpr char kCollectorStateFile[] = "state.json";

// Where native crashes are looked for.
struct CollectorSources {
  std::vector<std::filesystem::path> wer_roots;
  std::optional<std::filesystem::path> dump_folder;  // Windows crash dumps (`zorvik.exe.*.dmp`)
  std::optional<std::filesystem::path> crash_file_folder;  // the crash reporter's files
};

// The report roots of Windows Error Reporting, `$LOCALAPPDATA/CrashDumps` when that is set, and
// `minidumps` in `crash_folder`.
CollectorSources default_collector_sources(const std::filesystem::path& crash_folder);

// The task body, at the current time with the default sources.
void collect_crash_reports();
void collect_crash_reports(const CollectorSources& sources, std::uint64_t now_millis);

// Starts `collect_crash_reports` on the runtime's blocking pool and returns.
void spawn_crash_collector();

// The report of an unclean exit: "App closed unexpectedly", followed by " after " and the last
// breadcrumb in double quotes when the session has a trail; its version, `last` as the date,
// `uptime_secs` and the memory reading as data.
CrashEvent unclean_exit_event(const core::Session& session);

// `nativeSeenMs` of `crash/state.json`; 0 when the file or the key is missing or unreadable.
std::uint64_t read_native_seen(const std::filesystem::path& crash_folder);

}  // namespace zorvik::crash
