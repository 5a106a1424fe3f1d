// The start-up steps the application runs before its command table exists, in its order: the
// former identifier's data folder carried over, the data folder created, the crash session
// started in it, and the sweep of what killed runs left behind. The test host's `--setup` runs
// the same steps, so both leave the same files. The application takes its data-folder lock
// (data_folder_lock.hpp) between the first two and the last two, so it runs them one by one.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace zorvik::app {

// For `identifier` (the bundle identifier the build runs under): only the current identifier
// has a former folder to carry over; the data folder is private to the user (0700) when
// start-up is the first to create it. Answers the data folder, nothing when there is no base
// folder. Never fails.
std::optional<std::filesystem::path> prepare_app_data_folder(std::string_view identifier);

// The crash session in `data_folder` (none without one) and the sweep on the blocking pool.
// Never fails.
void start_app_session(const std::optional<std::filesystem::path>& data_folder,
                       std::string_view identifier);

// Both, in order.
void start_app_data(std::string_view identifier);

}  // namespace zorvik::app
