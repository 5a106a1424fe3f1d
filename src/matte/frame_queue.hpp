// The queue between two threads of the frame pipeline: a bounded (or unbounded) line of items
// that either side can close. Closing the sending side lets the receiver drain what is queued
// and then see the end; closing it whole drops what is queued and wakes both sides at once.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <utility>

namespace zorvik::matte {

template <typename T>
class FrameQueue {
 public:
  explicit FrameQueue(std::size_t capacity = std::numeric_limits<std::size_t>::max())
      : capacity_(capacity) {}

  // Waits while the queue is full; false (and `item` dropped) once either side closed it.
  bool send(T item) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || sending_closed_ || items_.size() < capacity_; });
    if (closed_ || sending_closed_) {
      return false;
    }
    items_.push_back(std::move(item));
    changed_.notify_all();
    return true;
  }

  // Waits for an item; none once the queue is closed whole, or closed for sending and empty.
  std::optional<T> receive() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return closed_ || sending_closed_ || !items_.empty(); });
    return take_locked();
  }

  // An item if one is waiting, without waiting.
  std::optional<T> try_receive() {
    const std::lock_guard lock(mutex_);
    return take_locked();
  }

  // No more items will come: the receiver drains the queue and then sees the end.
  void close_sending() {
    const std::lock_guard lock(mutex_);
    sending_closed_ = true;
    changed_.notify_all();
  }

  // Nobody takes items any more: senders fail at once, receivers see the end, queued items go.
  void close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    items_.clear();
    changed_.notify_all();
  }

 private:
  std::optional<T> take_locked() {
    if (closed_ || items_.empty()) {
      return std::nullopt;
    }
    T item = std::move(items_.front());
    items_.pop_front();
    changed_.notify_all();
    return item;
  }

  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<T> items_;          // guarded by `mutex_`
  bool sending_closed_ = false;  // guarded by `mutex_`
  bool closed_ = false;          // guarded by `mutex_`
};

}  // namespace zorvik::matte
