// A process-wide lock per key (a canonical folder path, a file, a record's name): work on one key
// waits for its holder, work on different keys runs side by side. Waiting watches the caller's
// cancel flag. Not re-entrant: a holder passes its guard on rather than locking again.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace zorvik::core {

// A held lock; released when it goes.
class KeyedLockGuard {
 public:
  KeyedLockGuard(std::shared_ptr<std::timed_mutex> mutex, std::unique_lock<std::timed_mutex> lock)
      : mutex_(std::move(mutex)), lock_(std::move(lock)) {}
  KeyedLockGuard(KeyedLockGuard&&) noexcept = default;
  KeyedLockGuard& operator=(KeyedLockGuard&&) = delete;
  // Members go in reverse order: the lock is released before the mutex can be.
  ~KeyedLockGuard() = default;

 private:
  std::shared_ptr<std::timed_mutex> mutex_;
  std::unique_lock<std::timed_mutex> lock_;
};

// One table of keyed locks, for one kind of key; its owner keeps it for the life of the process.
class KeyedLocks {
 public:
  // Waits for the lock of `key`; `cancelled` when the flag is set first.
  Result<KeyedLockGuard> lock(const std::string& key, const CancelFlag& cancel);

  // The lock of a path, keyed by its canonical form so that two spellings of one folder share
  // it; the path need not exist yet.
  Result<KeyedLockGuard> lock_path(const std::filesystem::path& path, const CancelFlag& cancel);

 private:
  std::mutex mutex_;
  // Entries nobody holds or waits for expire; they are swept as new ones come in.
  std::map<std::string, std::weak_ptr<std::timed_mutex>> by_key_;
};

// Waits for `mutex`, looking at the flag every 50 ms; `cancelled` when it is set first.
Result<std::unique_lock<std::timed_mutex>> lock_unless_cancelled(std::timed_mutex& mutex,
                                                                 const CancelFlag& cancel);

}  // namespace zorvik::core
