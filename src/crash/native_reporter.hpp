// The out-of-process crash reporter for fatal signals. The application starts a child of its own
// executable with `_SENTRY_CRASH_REPORTER_SERVER` naming a socket in the abstract namespace; the
// child keeps the breadcrumbs it is handed. On a fatal signal the application's handler (on an
// alternate stack, async-signal-safe calls only) sends the signal, the faulting address and the
// raw stack over the open socket and waits, bounded, for the child's word that
// `crash/minidumps/zorvik-<time>-<pid>.json` is written; the child names the stack's modules from
// the application's memory map, so no allocation happens in the handler. The next start's
// collector sends the file. The child dies with the application; one that dies while the
// application runs is reaped and started once more, with the trail so far.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace zorvik::crash {

inline constexpr char kReporterSocketVariable[] = "_SENTRY_CRASH_REPORTER_SERVER";

// This process was started as the crash reporter child.
bool is_crash_reporter_process();

// The child's whole life: connects to the socket its variable names, keeps breadcrumbs, writes a
// crash file for each crash message (unless `crash-settings.json` now says off) and answers it;
// ends when the application closes the socket. Answers the exit status.
int run_crash_reporter();

// The application's side, once per process: the socket, the child, the fatal-signal handlers (for
// the calling thread's alternate stack too) and the breadcrumb forwarder. The child inherits the
// environment, so it finds the same data folder for its files. A failure leaves the process
// without native crash reports and is written to standard error only.
void start_native_crash_reporting();

// Where the reporter child stands in this run.
enum class NativeReporterState : std::uint8_t {
  unused = 1,  // never asked for (no endpoint in the build, or a process that is not the app)
  skipped,     // crash reporting was off at the start: the child starts at the next launch
  starting,    // started (or started again after it died), not yet connected
  connected,   // connected and watched
  failed,      // could not start, or died a second time: no native crash reports in this run
};
NativeReporterState native_reporter_state();

// The start found crash reporting off: nothing is started, and turning it on takes effect at the
// next launch.
void skip_native_crash_reporting();

// The connected child's process id.
std::optional<pid_t> native_reporter_child();

// Waits until a child other than `other_than` is connected (or the reporter has failed for good);
// answers whether one is. For tests and the crash probe: the application never waits for it.
bool wait_for_native_reporter(std::chrono::milliseconds limit, pid_t other_than = 0);

}  // namespace zorvik::crash
