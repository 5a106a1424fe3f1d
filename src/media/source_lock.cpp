#include "media/source_lock.hpp"

#include "core/jobs.hpp"

#include <unistd.h>
#include <atomic>
#include <chrono>
#include <map>
#include <string>

namespace zorvik::media {
namespace {

// How often a waiter looks at its cancel flag.
constexpr std::chrono::milliseconds kCancelCheckInterval{50};

template <typename Mutex>
core::Result<std::unique_lock<Mutex>> lock_watching(Mutex& mutex, const core::CancelFlag& cancel) {
  std::unique_lock lock(mutex, std::defer_lock);
  while (!lock.try_lock_for(kCancelCheckInterval)) {
    if (cancel.is_set()) {
      return std::unexpected(core::cancelled_error());
    }
  }
  return lock;
}

struct FolderLocks {
  std::mutex mutex;
  // Entries of folders nobody holds or waits for expire; they are swept as new ones come in.
  std::map<std::string, std::weak_ptr<std::timed_mutex>> by_folder;
};

FolderLocks& folder_locks() {
  static FolderLocks locks;
  return locks;
}

std::shared_ptr<std::timed_mutex> folder_mutex(const std::filesystem::path& source_folder) {
  std::error_code error;
  auto key = std::filesystem::weakly_canonical(std::filesystem::absolute(source_folder), error);
  if (error) {
    key = std::filesystem::absolute(source_folder).lexically_normal();
  }
  auto& locks = folder_locks();
  std::lock_guard guard(locks.mutex);
  for (auto it = locks.by_folder.begin(); it != locks.by_folder.end();) {
    it = it->second.expired() ? locks.by_folder.erase(it) : std::next(it);
  }
  auto& slot = locks.by_folder[key.string()];
  auto mutex = slot.lock();
  if (!mutex) {
    mutex = std::make_shared<std::timed_mutex>();
    slot = mutex;
  }
  return mutex;
}

}  // namespace

core::Result<SourceFolderLock> lock_source_folder(const std::filesystem::path& source_folder,
                                                  const core::CancelFlag& cancel) {
  auto mutex = folder_mutex(source_folder);
  auto lock = lock_watching(*mutex, cancel);
  if (!lock) {
    return std::unexpected(std::move(lock.error()));
  }
  return SourceFolderLock(std::move(mutex), std::move(*lock));
}

core::Result<std::unique_lock<std::timed_mutex>> lock_source_upgrade(
    const core::CancelFlag& cancel) {
  static std::timed_mutex upgrade_mutex;
  return lock_watching(upgrade_mutex, cancel);
}

std::filesystem::path unique_part_path(const std::filesystem::path& target,
                                       std::string_view suffix) {
  static std::atomic<std::uint64_t> counter{0};
  const auto number = counter.fetch_add(1) + 1;
  return target.parent_path() / (target.stem().string() + "." + std::to_string(::getpid()) + "-" +
                                 std::to_string(number) + "." + std::string(suffix));
}

}  // namespace zorvik::media
