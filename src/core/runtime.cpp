/*
 * Runs detached threads over one shared Impl: workers inside io.run() and a blocking pool fed from
 * a queue. spawn_blocking and blocking_thread_main keep the queue, the thread count and the idle
 * count in step under one mutex. Impl is never freed, so the threads can hold it by raw pointer.
 */
#include "core/runtime.hpp"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace zorvik::core {

struct Runtime::Impl {
  boost::asio::io_context io;
  // Without the guard, io.run() would return once no handler was pending, and the workers would
  // end.
  boost::asio::executor_work_guard<boost::asio::io_context::executor_type> keep_running{
      io.get_executor()};

  mutable std::mutex mutex;
  std::condition_variable work_ready;
  std::deque<std::function<void()>> queue;
  std::size_t threads = 0;
  std::size_t idle = 0;

  void blocking_thread_main() {
    constexpr auto kIdleLimit = std::chrono::seconds(10);
    std::unique_lock lock(mutex);
    for (;;) {
      ++idle;
      // The predicate is tested once more on a timeout, so work queued at the last moment is still
      // taken.
      const bool got = work_ready.wait_for(lock, kIdleLimit, [&] { return !queue.empty(); });
      --idle;
      if (!got) {
        --threads;
        return;
      }
      auto work = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      // Command bodies catch their own failures; an escaped exception must not end the pool.
      try {
        work();
      } catch (...) {
      }
      lock.lock();
    }
  }
};

Runtime& Runtime::instance() {
  static Runtime* runtime = new Runtime();
  return *runtime;
}

Runtime::Runtime() : impl_(new Impl()) {
  // hardware_concurrency may return 0 when the number is unknown.
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < workers; ++i) {
    std::thread([impl = impl_] { impl->io.run(); }).detach();
  }
}

boost::asio::io_context& Runtime::io() {
  return impl_->io;
}

void Runtime::spawn_blocking(std::function<void()> work) {
  std::lock_guard lock(impl_->mutex);
  impl_->queue.push_back(std::move(work));
  // Compares with the queue length because a notified thread counts as idle until it holds the
  // mutex again: with 1 idle and 2 queued, another thread starts.
  if (impl_->idle < impl_->queue.size() && impl_->threads < kMaxBlockingThreads) {
    ++impl_->threads;
    std::thread([impl = impl_] { impl->blocking_thread_main(); }).detach();
  }
  impl_->work_ready.notify_one();
}

void Runtime::post(std::function<void()> work) {
  boost::asio::post(impl_->io, std::move(work));
}

std::size_t Runtime::blocking_thread_count() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->threads;
}

}  // namespace zorvik::core
