/*
 * Guards the shared records with mutexes and returns copies, so no caller holds a reference into
 * data another thread may change. One map leads from session to target, the other from target to
 * ready session. Marking a target ready wakes the waiters, and detaching a session clears its
 * entries from both maps.
 */
#include "web/session_state.hpp"

#include <algorithm>

namespace zorvik::web {

void GuardTally::add_blocked(const std::string& origin) {
  std::lock_guard lock(mutex_);
  // A linear search keeps the order of first stops: a, b, a is stored as a, b.
  if (std::ranges::find(blocked_offsite_, origin) == blocked_offsite_.end()) {
    blocked_offsite_.push_back(origin);
  }
}

std::vector<std::string> GuardTally::blocked() const {
  std::lock_guard lock(mutex_);
  return blocked_offsite_;
}

void TargetTable::attach(const std::string& session_id, TargetInfo info) {
  std::lock_guard lock(attached_mutex_);
  attached_.insert_or_assign(session_id, std::move(info));
}

void TargetTable::detach(const std::string& session_id) {
  std::optional<std::string> target_id;
  {
    std::lock_guard lock(attached_mutex_);
    const auto found = attached_.find(session_id);
    if (found == attached_.end()) {
      return;
    }
    // Copied out before the erase destroys the entry; the ready map is keyed by target, not
    // session.
    target_id = found->second.target_id;
    attached_.erase(found);
  }
  // Taken only after the first lock is released, so the two mutexes are never held together and
  // cannot deadlock.
  std::lock_guard lock(ready_mutex_);
  ready_.erase(*target_id);
}

TargetInfo TargetTable::lookup(const std::string& session_id) const {
  std::lock_guard lock(attached_mutex_);
  const auto found = attached_.find(session_id);
  return found == attached_.end() ? TargetInfo{} : found->second;
}

void TargetTable::mark_ready(const std::string& target_id, const std::string& session_id) {
  {
    std::lock_guard lock(ready_mutex_);
    ready_.insert_or_assign(target_id, session_id);
  }
  // Waiters for different targets share this condition, so waking just one could wake the wrong
  // one.
  ready_signal_.notify_all();
}

std::optional<std::string> TargetTable::wait_ready(const std::string& target_id,
                                                   std::chrono::milliseconds limit) const {
  std::unique_lock lock(ready_mutex_);
  // The condition is looked at under the lock before every wait, so an entry added just before
  // the wait is not missed.
  ready_signal_.wait_for(lock, limit, [&] { return ready_.contains(target_id); });
  // Still under the lock, this lookup tells a ready target from an expired limit.
  const auto found = ready_.find(target_id);
  if (found == ready_.end()) {
    return std::nullopt;
  }
  return found->second;
}

void MainFrameState::set_url(std::string url) {
  std::lock_guard lock(mutex_);
  url_ = std::move(url);
}

std::string MainFrameState::url() const {
  std::lock_guard lock(mutex_);
  return url_;
}

}  // namespace zorvik::web
