// The out-of-process crash reporter for fatal signals. The application starts a child of its own
// executable with `_SENTRY_CRASH_REPORTER_SERVER` naming a local socket (in a private folder, gone
// once the child is connected); the child keeps the breadcrumbs it is handed. On a fatal signal
// the application's handler (on an alternate stack, async-signal-safe calls only) sends the
// signal, the faulting address and the raw stack over the open socket and waits, bounded, for the
// child's word that `crash/minidumps/zorvik-<time>-<pid>.json` is written; the child names the
// stack's modules from the application's memory map, so no allocation happens in the handler.
// The next start's collector sends the file. The child dies with the application.
#pragma once

#include <chrono>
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

// Waits until the child is connected (or the start failed); answers whether it is. For tests and
// the crash probe: the application never waits for it.
bool wait_for_native_reporter(std::chrono::milliseconds limit);

}  // namespace zorvik::crash
