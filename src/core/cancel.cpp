/*
 * One shared state block carries the signal, and sources, flags and subscriptions each hold a
 * shared pointer that keeps it alive. `CancelSource::set` goes through `fire`, which raises the
 * flag, wakes sleeping waiters and then runs the registered callbacks one after another on the
 * calling thread. Registration takes the same mutex, so a callback is either queued before the
 * flag rises or run at once by `on_cancel`.
 */
#include "core/cancel.hpp"

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace zorvik::core {
namespace detail {

struct CancelState {
  std::atomic<bool> set{false};
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::uint64_t, std::function<void()>> callbacks;
  // Ids start at 1 because 0 stands for "none", both in `running_id` and in an empty subscription.
  std::uint64_t next_id = 1;
  // The callback being run by `fire`, so that unsubscribing from another thread can wait for it.
  std::uint64_t running_id = 0;
  std::thread::id running_thread;
  std::condition_variable callback_done;

  void fire() {
    std::unique_lock lock(mutex);
    // Raised under the mutex, so a waiter between its check and its sleep cannot miss the wake-up.
    // A second call finds it true and leaves.
    if (set.exchange(true)) {
      return;
    }
    changed.notify_all();
    while (!callbacks.empty()) {
      // Taken out before unlocking, lowest id first, so the map may change while the callback
      // runs.
      auto node = callbacks.extract(callbacks.begin());
      running_id = node.key();
      running_thread = std::this_thread::get_id();
      lock.unlock();
      node.mapped()();
      lock.lock();
      running_id = 0;
      callback_done.notify_all();
    }
  }

  void unsubscribe(std::uint64_t id) {
    std::unique_lock lock(mutex);
    callbacks.erase(id);
    // A callback that drops its own subscription would otherwise wait for itself forever.
    if (running_thread != std::this_thread::get_id()) {
      callback_done.wait(lock, [&] { return running_id != id; });
    }
  }
};

}  // namespace detail

CancelSubscription::CancelSubscription(std::shared_ptr<detail::CancelState> state, std::uint64_t id)
    : state_(std::move(state)), id_(id) {}

CancelSubscription::CancelSubscription(CancelSubscription&& other) noexcept
    : state_(std::move(other.state_)), id_(other.id_) {
  other.id_ = 0;
}

CancelSubscription& CancelSubscription::operator=(CancelSubscription&& other) noexcept {
  if (this != &other) {
    reset();
    state_ = std::move(other.state_);
    id_ = other.id_;
    other.id_ = 0;
  }
  return *this;
}

CancelSubscription::~CancelSubscription() {
  reset();
}

void CancelSubscription::reset() {
  if (state_ && id_ != 0) {
    state_->unsubscribe(id_);
  }
  state_.reset();
  id_ = 0;
}

CancelFlag::CancelFlag() : state_(std::make_shared<detail::CancelState>()) {}

CancelFlag::CancelFlag(std::shared_ptr<detail::CancelState> state) : state_(std::move(state)) {}

bool CancelFlag::is_set() const {
  return state_->set.load(std::memory_order_acquire);
}

bool CancelFlag::wait_for(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout, [&] { return state_->set.load(); });
}

CancelSubscription CancelFlag::on_cancel(std::function<void()> callback) const {
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->set.load()) {
      const auto id = state_->next_id++;
      state_->callbacks.emplace(id, std::move(callback));
      return CancelSubscription(state_, id);
    }
  }
  // Runs with the mutex released, since the callback may use this same flag.
  callback();
  return {};
}

CancelSource::CancelSource() : state_(std::make_shared<detail::CancelState>()) {}

void CancelSource::set() {
  state_->fire();
}

CancelFlag CancelSource::flag() const {
  return CancelFlag(state_);
}

}  // namespace zorvik::core
