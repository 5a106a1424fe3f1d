// Crash reporting's process start, called once by the process entry in the application role
// before the run sequence.
#pragma once

namespace zorvik::crash {

// Nothing when the build's crash-report endpoint is blank or the data folder is unknown. In the
// crash reporter child (its socket variable set) it runs the reporter and ends the process,
// whatever the settings say. Otherwise, when `crash-settings.json` does not say off, it starts the
// reporter child and the fatal-signal handlers. Returns normally in the application role.
void crash_reporting_init();

}  // namespace zorvik::crash
