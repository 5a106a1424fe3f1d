/*
 * One mutex guards the free places, the line of tickets and the set of busy folders, and waiters
 * of both kinds sleep on one condition variable. acquire and enter_source return move-only handles
 * whose destructors give the place or the turn back through release and leave_source. The handles
 * hold a plain pointer, so the queue must outlive them.
 */
#include "media/proxy_queue.hpp"

#include <algorithm>
#include <thread>

namespace zorvik::media {

ProxyQueue::ProxyQueue(std::size_t permits) : available_(permits) {}

ProxyQueue::Permit::~Permit() {
  // A moved-from permit holds null, so its place is given back once.
  if (queue_ != nullptr) {
    queue_->release();
  }
}

std::optional<ProxyQueue::Permit> ProxyQueue::acquire(const core::CancelFlag& cancel) {
  // Subscribed before the lock is taken: a flag that is already set runs the callback at once.
  const auto wake = cancel.on_cancel([this] {
    const std::lock_guard lock(mutex_);
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  const std::uint64_t ticket = next_ticket_++;
  waiters_.push_back(ticket);
  // The line grew, which wait_for_waiters may be waiting for.
  changed_.notify_all();
  changed_.wait(lock,
                [&] { return cancel.is_set() || (available_ > 0 && waiters_.front() == ticket); });
  // A cancelled waiter can leave from the middle of the line, so its ticket is searched for rather
  // than popped from the front.
  waiters_.erase(std::find(waiters_.begin(), waiters_.end(), ticket));
  if (cancel.is_set()) {
    // The next waiter may be first in line now.
    changed_.notify_all();
    return std::nullopt;
  }
  --available_;
  // With two places free, the ticket now in front can go on at once, but it slept through its turn
  // while this one stood before it.
  changed_.notify_all();
  return Permit(this);
}

ProxyQueue::SourceTurn::~SourceTurn() {
  if (queue_ != nullptr) {
    queue_->leave_source(folder_);
  }
}

std::optional<ProxyQueue::SourceTurn> ProxyQueue::enter_source(const std::filesystem::path& folder,
                                                               const core::CancelFlag& cancel) {
  const auto wake = cancel.on_cancel([this] {
    const std::lock_guard lock(mutex_);
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  ++source_waiters_;
  changed_.notify_all();
  // No tickets here: when a folder comes free, whichever of its waiters gets the lock first takes
  // the turn.
  changed_.wait(lock, [&] { return cancel.is_set() || !busy_sources_.contains(folder); });
  --source_waiters_;
  if (cancel.is_set()) {
    return std::nullopt;
  }
  busy_sources_.insert(folder);
  return SourceTurn(this, folder);
}

void ProxyQueue::leave_source(const std::filesystem::path& folder) {
  const std::lock_guard lock(mutex_);
  busy_sources_.erase(folder);
  changed_.notify_all();
}

void ProxyQueue::release() {
  const std::lock_guard lock(mutex_);
  ++available_;
  changed_.notify_all();
}

std::size_t ProxyQueue::available() const {
  const std::lock_guard lock(mutex_);
  return available_;
}

std::size_t ProxyQueue::waiting() const {
  const std::lock_guard lock(mutex_);
  return waiters_.size() + source_waiters_;
}

bool ProxyQueue::wait_for_waiters(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout,
                           [&] { return waiters_.size() + source_waiters_ >= count; });
}

std::size_t proxy_queue_permits(unsigned logical_processors) {
  return logical_processors >= 8 ? 2 : 1;
}

ProxyQueue& proxy_queue() {
  static ProxyQueue queue(proxy_queue_permits(std::thread::hardware_concurrency()));
  return queue;
}

}  // namespace zorvik::media
