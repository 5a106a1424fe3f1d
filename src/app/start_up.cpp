#include "app/start_up.hpp"

#include "app/data_folder_migration.hpp"
#include "app/leftover_files.hpp"
#include "core/data_folder.hpp"
#include "crash/session_start.hpp"
#include "storage/data_dir.hpp"

#include <string>

namespace zorvik::app {

std::optional<std::filesystem::path> prepare_app_data_folder(std::string_view identifier) {
  // Before anything touches the data folder; a build under another identifier has no former
  // folder to carry over.
  if (identifier == kCurrentIdentifier) {
    migrate_data_folder();
  }
  const auto roaming = core::data_base_folder();
  if (!roaming) {
    return std::nullopt;
  }
  // The data folder is the user's alone (0700) when start-up is the first to create it.
  (void)storage::create_folder_all(*roaming / identifier);
  return *roaming / identifier;
}

void start_app_session(const std::optional<std::filesystem::path>& data_folder,
                       std::string_view identifier) {
  if (data_folder) {
    crash::start_crash_session(*data_folder, std::string(identifier));
  }
  start_leftover_temp_sweep();
}

void start_app_data(std::string_view identifier) {
  start_app_session(prepare_app_data_folder(identifier), identifier);
}

}  // namespace zorvik::app
