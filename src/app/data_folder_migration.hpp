// Carries the data folder of the product's former identifier over to the current one, once, at
// start-up before anything touches the data folder: a complete copy is built beside the new
// folder (`<new>.migrating`), the absolute paths inside its JSON files are re-pointed, a marker
// records what was done, and only then is the copy renamed into place. The old folder is only
// read. A failure leaves the staging folder for the next start to rebuild.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace zorvik::app {

inline constexpr char kFormerIdentifier[] = "com.velquorin.rudiroviderad";
inline constexpr char kCurrentIdentifier[] = "com.velquorin.zorvik";
inline constexpr char kMigrationMarkerFile[] = "migrated-from-rudiroviderad.json";
inline constexpr char kStagingSuffix[] = ".migrating";
// JSON files up to this size are re-pointed (and copied); larger ones are carried as they are.
inline constexpr std::uintmax_t kMaxRepointedJsonBytes = 64ull * 1024 * 1024;

struct MigrationOutcome {
  enum class Kind { skipped = 1, migrated, failed };
  Kind kind = Kind::skipped;
  std::uint64_t files = 0;
  std::uint64_t rewritten_json = 0;
  std::string line;  // the line for standard error; empty when skipped
};

// Seams for tests: the final rename of the staging folder onto the new folder.
struct MigrationSteps {
  std::function<std::error_code(const std::filesystem::path& from, const std::filesystem::path& to)>
      rename_into_place;
};

// One base folder (the data base folder on this platform): old and new folders are the base
// joined with the former and the current identifier.
MigrationOutcome migrate_data_folder_in(const std::filesystem::path& base,
                                        const MigrationSteps& steps = {});

// For every base folder; each non-empty outcome line goes to standard error. Never fails.
void migrate_data_folder();

}  // namespace zorvik::app
