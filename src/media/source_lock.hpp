// Keeping work on one source folder apart. Import, stills, previews, upgrades and relinks of the
// same source write the same files, so they take the folder's lock for as long as they write
// there; work on different sources runs side by side. Upgrades of older records are further
// serialised process-wide by `lock_source_upgrade`. Lock order: a source folder first, then the
// upgrade lock. Waiting watches the caller's cancel flag.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"

#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

namespace zorvik::media {

class SourceFolderLock {
 public:
  SourceFolderLock(std::shared_ptr<std::timed_mutex> mutex, std::unique_lock<std::timed_mutex> lock)
      : mutex_(std::move(mutex)), lock_(std::move(lock)) {}
  SourceFolderLock(SourceFolderLock&&) noexcept = default;
  SourceFolderLock& operator=(SourceFolderLock&&) = delete;
  // Members go in reverse order: the lock is released before the mutex can be.
  ~SourceFolderLock() = default;

 private:
  std::shared_ptr<std::timed_mutex> mutex_;
  std::unique_lock<std::timed_mutex> lock_;
};

// Waits for the folder's lock (the folder need not exist yet); `cancelled` when the flag is set
// first. Not re-entrant: a holder passes its lock on rather than locking again.
core::Result<SourceFolderLock> lock_source_folder(const std::filesystem::path& source_folder,
                                                  const core::CancelFlag& cancel);

// The one process-wide lock of record upgrades; `cancelled` when the flag is set first.
core::Result<std::unique_lock<std::timed_mutex>> lock_source_upgrade(
    const core::CancelFlag& cancel);

// A fresh temporary name beside `target` for a file a child program writes before it is renamed
// into place: "<stem>.<pid>-<n>.<suffix>" (poster.jpg with "part.jpg" gives
// poster.4711-3.part.jpg). The suffix keeps the extension that tells ffmpeg the format.
std::filesystem::path unique_part_path(const std::filesystem::path& target,
                                       std::string_view suffix);

}  // namespace zorvik::media
