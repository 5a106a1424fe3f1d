#include "app/data_folder_migration.hpp"

#include "app/staged_copy.hpp"
#include "core/atomic_file.hpp"
#include "core/clock.hpp"
#include "core/data_folder.hpp"
#include "core/json.hpp"
#include "core/read_file.hpp"
#include "core/record.hpp"
#include "storage/json_repoint.hpp"
#include "storage/path_text.hpp"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <vector>

namespace zorvik::app {
namespace {

namespace fs = std::filesystem;
using storage::path_prefix_variants;
using storage::rewrite_json_paths;

// The marker a finished copy carries: when, how many files, from where, how many JSON files
// were re-pointed.
struct MigrationMarker {
  std::uint64_t at = 0;  // seconds since 1970
  std::uint64_t files = 0;
  std::string from;
  std::uint64_t rewritten_json = 0;
  static const core::record::Table& fields();
};

const core::record::Table& MigrationMarker::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::written<&MigrationMarker::at>("at"),
      record::written<&MigrationMarker::files>("files"),
      record::written<&MigrationMarker::from>("from"),
      record::written<&MigrationMarker::rewritten_json>("rewrittenJson"),
  };
  static constexpr record::Table kTable{"MigrationMarker", kFields};
  return kTable;
}

std::string error_text(const std::error_code& error) {
  return error.message();
}

MigrationOutcome failed(const fs::path& old_folder, const fs::path& new_folder,
                        const std::string& why) {
  MigrationOutcome outcome;
  outcome.kind = MigrationOutcome::Kind::failed;
  outcome.line = "zorvik: could not migrate " + storage::path_text(old_folder) + " → " +
                 storage::path_text(new_folder) + ": " + why;
  return outcome;
}

std::string write_error_text(const core::FileWriteError& error) {
  return error.os_text().empty() ? std::string("no folder to write into") : error.os_text();
}

}  // namespace

MigrationOutcome migrate_data_folder_in(const fs::path& base, const MigrationSteps& steps) {
  const fs::path old_folder = base / kFormerIdentifier;
  const fs::path new_folder = base / kCurrentIdentifier;

  // A new folder with anything in it (or one that cannot be listed) is the user's current data:
  // the migration has run, or the user started afresh.
  std::error_code error;
  const bool new_exists = fs::exists(fs::symlink_status(new_folder, error));
  if (new_exists) {
    fs::directory_iterator entries(new_folder, error);
    if (error || entries != fs::directory_iterator()) {
      return {};
    }
  }
  if (!fs::is_directory(old_folder, error)) {
    return {};
  }

  fs::path staging = new_folder;
  staging += kStagingSuffix;
  // Whatever an earlier, interrupted attempt left is rebuilt from the old folder.
  if (fs::exists(fs::symlink_status(staging, error))) {
    fs::remove_all(staging, error);
    if (error) {
      return failed(old_folder, new_folder, error_text(error));
    }
  }

  StagedCopy copy;
  if (auto copied = copy_tree_staged(old_folder, staging, kMaxRepointedJsonBytes, copy)) {
    return failed(old_folder, new_folder, error_text(copied));
  }

  const auto old_variants = path_prefix_variants(old_folder);
  const auto new_variants = path_prefix_variants(new_folder);
  std::uint64_t rewritten = 0;
  for (const auto& rel : copy.json_files) {
    const fs::path staged = staging / rel;
    auto text = core::read_file(staged, kMaxRepointedJsonBytes);
    if (!text) {
      return failed(old_folder, new_folder, error_text(text.error()));
    }
    // A file the reader refuses (not JSON, a byte-order mark) is carried as it is.
    auto value = core::parse_json(*text, {.refuse_bom = true});
    if (!value || !rewrite_json_paths(*value, old_variants, new_variants)) {
      continue;
    }
    const std::string pretty = value->dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
    if (auto written = core::write_file_replace(staged, pretty); !written) {
      return failed(old_folder, new_folder, write_error_text(written.error()));
    }
    ++rewritten;
  }

  const MigrationMarker marker{.at = core::now_unix_secs(),
                               .files = copy.files,
                               .from = storage::path_text(old_folder),
                               .rewritten_json = rewritten};
  if (auto written = core::write_file_replace(staging / kMigrationMarkerFile,
                                              core::to_pretty(core::record::write(marker)));
      !written) {
    return failed(old_folder, new_folder, write_error_text(written.error()));
  }
  // Linked and copied files alike reach the disk before the copy takes the new folder's name.
  if (auto synced = sync_file_system_of(staging)) {
    return failed(old_folder, new_folder, error_text(synced));
  }

  if (new_exists && !fs::remove(new_folder, error)) {
    return failed(old_folder, new_folder, error_text(error));
  }
  const std::error_code renamed = steps.rename_into_place
                                      ? steps.rename_into_place(staging, new_folder)
                                      : core::move_into_place(staging, new_folder);
  if (renamed) {
    return failed(old_folder, new_folder, error_text(renamed));
  }

  MigrationOutcome outcome;
  outcome.kind = MigrationOutcome::Kind::migrated;
  outcome.files = copy.files;
  outcome.rewritten_json = rewritten;
  outcome.line = "zorvik: migrated " + std::to_string(copy.files) + " files (" +
                 std::to_string(rewritten) + " JSON re-pointed) from " +
                 storage::path_text(old_folder);
  return outcome;
}

void migrate_data_folder() {
  // The data and the configuration base folders are one folder on this platform.
  const auto base = core::data_base_folder();
  if (!base) {
    return;
  }
  const MigrationOutcome outcome = migrate_data_folder_in(*base);
  if (!outcome.line.empty()) {
    std::fprintf(stderr, "%s\n", outcome.line.c_str());
    std::fflush(stderr);
  }
}

}  // namespace zorvik::app
