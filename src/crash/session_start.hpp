// The crash start-up inside the run sequence: the switch read from `crash-settings.json`, the
// marker `crash/session.json` (the earlier run's kept when it tells of an unclean exit), the
// process-wide crash session state, the panic hook, the `crash-heartbeat` thread and the start
// breadcrumb.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace zorvik::crash {

inline constexpr auto kHeartbeatInterval = std::chrono::seconds(15);

// Everything from reading the settings to the start breadcrumb, for the app folder (the roaming
// data folder joined with the bundle identifier). Failures to write are ignored.
void start_crash_session(const std::filesystem::path& app_folder,
                         const std::string& bundle_identifier);

}  // namespace zorvik::crash
