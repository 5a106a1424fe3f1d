/*
 * Hands out one timed mutex per key and waits for it in short slices, so that a cancelled caller
 * can give up. The table refers to its mutexes weakly: guards and waiters own them, and an entry
 * whose owners are gone is swept at the next `lock` call.
 */
#include "core/keyed_lock.hpp"

#include "core/jobs.hpp"

#include <chrono>
#include <iterator>

namespace zorvik::core {
namespace {

// How often a waiter looks at its cancel flag.
constexpr std::chrono::milliseconds kCancelCheckInterval{50};

std::string path_key(const std::filesystem::path& path) {
  std::error_code error;
  auto key = std::filesystem::weakly_canonical(std::filesystem::absolute(path), error);
  if (error) {
    key = std::filesystem::absolute(path).lexically_normal();
  }
  return key.string();
}

}  // namespace

Result<std::unique_lock<std::timed_mutex>> lock_unless_cancelled(std::timed_mutex& mutex,
                                                                 const CancelFlag& cancel) {
  std::unique_lock lock(mutex, std::defer_lock);
  // Tries before it looks at the flag, so a free mutex is normally taken even when the flag is
  // already set.
  while (!lock.try_lock_for(kCancelCheckInterval)) {
    if (cancel.is_set()) {
      return std::unexpected(cancelled_error());
    }
  }
  return lock;
}

Result<KeyedLockGuard> KeyedLocks::lock(const std::string& key, const CancelFlag& cancel) {
  std::shared_ptr<std::timed_mutex> mutex;
  {
    // Covers the table only and is released before the wait below, so a busy key does not hold up
    // callers of other keys.
    std::lock_guard guard(mutex_);
    for (auto it = by_key_.begin(); it != by_key_.end();) {
      it = it->second.expired() ? by_key_.erase(it) : std::next(it);
    }
    auto& slot = by_key_[key];
    mutex = slot.lock();
    if (!mutex) {
      mutex = std::make_shared<std::timed_mutex>();
      slot = mutex;
    }
  }
  auto held = lock_unless_cancelled(*mutex, cancel);
  if (!held) {
    return std::unexpected(std::move(held.error()));
  }
  return KeyedLockGuard(std::move(mutex), std::move(*held));
}

Result<KeyedLockGuard> KeyedLocks::lock_path(const std::filesystem::path& path,
                                             const CancelFlag& cancel) {
  return lock(path_key(path), cancel);
}

}  // namespace zorvik::core
