// The render queue: one process-wide permit, so only one render runs its passes at a time. A
// render that finds the permit taken says so once and waits for it or for its own cancel flag,
// whichever comes first; a cancelled waiter leaves without ever holding the permit.
#pragma once

#include "core/app_error.hpp"
#include "core/cancel.hpp"

#include <condition_variable>
#include <functional>
#include <mutex>

namespace zorvik::render {

class RenderQueue;

// Holding one means the render may run; destroying it hands the permit to the next waiter.
class RenderPermit {
 public:
  RenderPermit() = default;
  RenderPermit(RenderPermit&& other) noexcept;
  RenderPermit& operator=(RenderPermit&& other) noexcept;
  RenderPermit(const RenderPermit&) = delete;
  RenderPermit& operator=(const RenderPermit&) = delete;
  ~RenderPermit();

  bool held() const { return queue_ != nullptr; }
  void release();

 private:
  friend class RenderQueue;
  explicit RenderPermit(RenderQueue* queue) : queue_(queue) {}
  RenderQueue* queue_ = nullptr;
};

class RenderQueue {
 public:
  // The one queue of the process, created on first use and never destroyed.
  static RenderQueue& instance();

  // Takes the permit at once when it is free. Otherwise calls `on_wait` once (before waiting)
  // and waits for the permit or for `cancel`; a cancel gives `cancelled` without the permit.
  core::Result<RenderPermit> acquire(const core::CancelFlag& cancel,
                                     const std::function<void()>& on_wait);

 private:
  friend class RenderPermit;
  void give_back();

  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
};

}  // namespace zorvik::render
