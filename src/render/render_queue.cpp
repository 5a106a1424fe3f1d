#include "render/render_queue.hpp"

#include "core/jobs.hpp"

#include <functional>
#include <mutex>
#include <utility>

namespace zorvik::render {

RenderPermit::RenderPermit(RenderPermit&& other) noexcept
    : queue_(std::exchange(other.queue_, nullptr)) {}

RenderPermit& RenderPermit::operator=(RenderPermit&& other) noexcept {
  if (this != &other) {
    release();
    queue_ = std::exchange(other.queue_, nullptr);
  }
  return *this;
}

RenderPermit::~RenderPermit() {
  release();
}

void RenderPermit::release() {
  if (auto* queue = std::exchange(queue_, nullptr)) {
    queue->give_back();
  }
}

RenderQueue& RenderQueue::instance() {
  // Never destroyed: a render still running while the process exits must not find it gone.
  static auto* queue = new RenderQueue();
  return *queue;
}

core::Result<RenderPermit> RenderQueue::acquire(const core::CancelFlag& cancel,
                                                const std::function<void()>& on_wait) {
  {
    std::lock_guard lock(mutex_);
    if (!held_) {
      held_ = true;
      return RenderPermit(this);
    }
  }
  // Reported outside the lock: the report goes to the page and may take its time.
  if (on_wait) {
    on_wait();
  }
  // The cancel callback takes the lock before notifying, so a cancel between the waiter's
  // check and its sleep cannot be missed.
  const auto subscription = cancel.on_cancel([this] {
    std::lock_guard lock(mutex_);
    changed_.notify_all();
  });
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !held_ || cancel.is_set(); });
  if (cancel.is_set()) {
    return std::unexpected(core::cancelled_error());
  }
  held_ = true;
  return RenderPermit(this);
}

void RenderQueue::give_back() {
  {
    std::lock_guard lock(mutex_);
    held_ = false;
  }
  changed_.notify_all();
}

}  // namespace zorvik::render
