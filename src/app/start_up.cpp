#include "app/start_up.hpp"

#include "app/crash_start.hpp"
#include "app/data_folder_migration.hpp"
#include "app/leftover_files.hpp"
#include "core/data_folder.hpp"
#include "storage/data_dir.hpp"

#include <string>

namespace zorvik::app {

void start_app_data(std::string_view identifier) {
  // Before anything touches the data folder; a build under another identifier has no former
  // folder to carry over.
  if (identifier == kCurrentIdentifier) {
    migrate_data_folder();
  }

  if (const auto roaming = core::data_base_folder()) {
    // The data folder is the user's alone (0700) when start-up is the first to create it.
    (void)storage::create_folder_all(*roaming / identifier);
    start_crash_session(*roaming / identifier, std::string(identifier));
  }
  start_leftover_temp_sweep();
}

}  // namespace zorvik::app
