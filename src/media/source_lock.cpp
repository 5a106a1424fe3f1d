/*
 * Each lock is a function-local static, built thread-safely on first use, so all callers in the
 * process contend for the same folder table and the same upgrade mutex.
 */
#include "media/source_lock.hpp"

namespace zorvik::media {

core::Result<SourceFolderLock> lock_source_folder(const std::filesystem::path& source_folder,
                                                  const core::CancelFlag& cancel) {
  static core::KeyedLocks source_folders;
  return source_folders.lock_path(source_folder, cancel);
}

core::Result<std::unique_lock<std::timed_mutex>> lock_source_upgrade(
    const core::CancelFlag& cancel) {
  static std::timed_mutex upgrade_mutex;
  return core::lock_unless_cancelled(upgrade_mutex, cancel);
}

}  // namespace zorvik::media
