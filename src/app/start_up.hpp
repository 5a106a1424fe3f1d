// The start-up steps the application runs before its command table exists, in its order: the
// former identifier's data folder carried over, the data folder created, the crash session
// started in it, and the sweep of what killed runs left behind. The test host's `--setup` runs
// the same steps, so both leave the same files.
#pragma once

#include <string_view>

namespace zorvik::app {

// For `identifier` (the bundle identifier the build runs under): only the current identifier
// has a former folder to carry over; the data folder is private to the user (0700) when
// start-up is the first to create it; the sweep runs on the blocking pool. Never fails.
void start_app_data(std::string_view identifier);

}  // namespace zorvik::app
