// Keeping work on one source folder apart. Import, stills, previews, upgrades and relinks of the
// same source write the same files, so they take the folder's lock (core's keyed lock, keyed by
// the folder's canonical path) for as long as they write there; work on different sources runs
// side by side. Upgrades of older records are further serialised process-wide by
// `lock_source_upgrade`. Lock order: a source folder first, then the upgrade lock. Waiting
// watches the caller's cancel flag.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"
#include "core/keyed_lock.hpp"

#include <filesystem>
#include <mutex>

namespace zorvik::media {

using SourceFolderLock = core::KeyedLockGuard;

// Waits for the folder's lock (the folder need not exist yet); `cancelled` when the flag is set
// first. Not re-entrant: a holder passes its lock on rather than locking again.
core::Result<SourceFolderLock> lock_source_folder(const std::filesystem::path& source_folder,
                                                  const core::CancelFlag& cancel);

// The one process-wide lock of record upgrades; `cancelled` when the flag is set first.
core::Result<std::unique_lock<std::timed_mutex>> lock_source_upgrade(
    const core::CancelFlag& cancel);

}  // namespace zorvik::media
