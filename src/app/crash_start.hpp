// The crash session as the application starts it: the switch in `crash-settings.json`, the
// marker `crash/session.json` (the earlier run's kept when it tells of an unclean exit), the
// process-wide crash session state, the panic hook, the `crash-heartbeat` thread and the start
// breadcrumb.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zorvik::app {

inline constexpr auto kHeartbeatInterval = std::chrono::seconds(15);

// Crash reporting is on unless `crash-settings.json` in `app_folder` parses and its `enabled`
// is false (a missing or unreadable file, another type, a repeated or missing key: on).
bool load_crash_settings(const std::filesystem::path& app_folder);

// Everything from reading the settings to the start breadcrumb, for the app folder (the
// roaming data folder joined with the bundle identifier). Failures to write are ignored.
void start_crash_session(const std::filesystem::path& app_folder,
                         const std::string& bundle_identifier);

// Crash reporting's process start. FIXME: the out-of-process crash reporter and its client
// are not built yet, so this returns at once.
void crash_reporting_init();

// The panic hook: on std::terminate, writes `crash/panic-<time>-<pid>.json` (when the crash
// session state is set) and then runs the handler that was installed before it.
void install_panic_hook();

// Writes the panic file for `message`; answers its path, or nothing when none was written.
std::optional<std::filesystem::path> write_panic_file(std::string_view message);

}  // namespace zorvik::app
