/*
 * Resolves the app's data folder and the projects folder, and creates folders on request.
 * projects_root starts from the default folder inside the data folder, lets an absolute path from
 * the setting file replace it, and caches the result for later calls. The cache sits behind a
 * shared mutex, so calls that find a cached root do not block each other.
 */
#include "storage/data_dir.hpp"

#include "core/app_error.hpp"
#include "core/beneath.hpp"
#include "core/data_folder.hpp"
#include "core/json.hpp"
#include "core/read_file.hpp"
#include "core/try.hpp"
#include "storage/storage_errors.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <shared_mutex>

namespace zorvik::storage {
namespace {

// The setting is one path: a file far larger is no setting of ours.
constexpr std::uint64_t kMaxStorageSettingBytes = 1024 * 1024;

struct RootCache {
  std::shared_mutex mutex;
  std::optional<std::filesystem::path> root;  // empty until the first successful resolve
};

RootCache& root_cache() {
  static auto* cache = new RootCache();  // never destroyed: callers may outlive static teardown
  return *cache;
}

}  // namespace

const core::record::Table& StorageSetting::fields() {
  namespace record = core::record;
  static constexpr record::Field kFields[] = {
      record::optional<&StorageSetting::projects_root>("projectsRoot", record::Empty::omit),
  };
  static constexpr record::Table kTable{"StorageSetting", kFields, record::Form::object_or_list};
  return kTable;
}

TextResult<std::filesystem::path> resolve_app_data_dir() {
  if (auto folder = core::app_data_folder()) {
    return *folder;
  }
  return std::unexpected(std::string(kNoDataFolder));
}

std::error_code create_folder_all(const std::filesystem::path& folder) {
  std::error_code ec;
  // When the target lies in a data folder that does not exist yet, that folder is made first with
  // mode 0700. Left to create_directories below, it would get the default permissions, which can
  // let other users in.
  if (const auto data_dir = resolve_app_data_dir();
      data_dir && core::path_within(folder, *data_dir) && !std::filesystem::exists(*data_dir, ec)) {
    std::filesystem::create_directories(data_dir->parent_path(), ec);
    if (ec) {
      return ec;
    }
    // EEXIST is accepted because another thread or process may have made the folder since the
    // check.
    if (::mkdir(data_dir->c_str(), 0700) != 0 && errno != EEXIST) {
      return std::error_code(errno, std::generic_category());
    }
  }
  // The existence check above may have left an error here that does not concern the target folder.
  ec.clear();
  std::filesystem::create_directories(folder, ec);
  return ec;
}

std::optional<std::string> read_storage_setting(const std::filesystem::path& data_dir) {
  const auto text = core::read_file(data_dir / kStorageSettingFile, kMaxStorageSettingBytes);
  if (!text) {
    return std::nullopt;
  }
  // Repeated keys are tolerated, but a byte order mark makes the setting count as absent, and
  // projects_root then uses the default.
  const auto parsed = core::parse_json(*text, {.refuse_duplicate_keys = false, .refuse_bom = true});
  if (!parsed) {
    return std::nullopt;
  }
  auto setting = core::record::read<StorageSetting>(*parsed);
  if (!setting) {
    return std::nullopt;  // a type the record does not take
  }
  return std::move(setting->projects_root);
}

TextResult<std::filesystem::path> projects_root() {
  auto& cache = root_cache();
  {
    std::shared_lock lock(cache.mutex);
    if (cache.root) {
      return *cache.root;
    }
  }
  auto data_dir = TRY(resolve_app_data_dir());
  std::filesystem::path root = data_dir / kDefaultProjectsFolder;
  if (const auto stored = read_storage_setting(data_dir)) {
    const std::filesystem::path custom(core::trim_unicode(*stored));
    // An empty or relative setting is ignored, since a relative path would depend on the working
    // directory.
    if (custom.is_absolute()) {
      root = custom;
    }
  }
  // A failed data folder lookup has returned before this point, so failures are not cached and the
  // next call tries again.
  std::unique_lock lock(cache.mutex);
  cache.root = root;
  return root;
}

// Changes only the cached value; the setting file is not written here.
void replace_projects_root(std::filesystem::path root) {
  auto& cache = root_cache();
  std::unique_lock lock(cache.mutex);
  cache.root = std::move(root);
}

void forget_projects_root_for_testing() {
  auto& cache = root_cache();
  std::unique_lock lock(cache.mutex);
  cache.root.reset();
}

}  // namespace zorvik::storage
