/*
 * Passes closures from calling threads through a locked queue to one worker thread, and holds each
 * caller until its own closure has run.
 */
#include "testhost/main_thread.hpp"

#include <future>

namespace zorvik::testhost {

MainThread::MainThread() : thread_([this] { loop(); }) {}

MainThread::~MainThread() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ready_.notify_one();
  thread_.join();
}

void MainThread::run(const std::function<void()>& work) {
  std::packaged_task<void()> task(work);
  auto done = task.get_future();
  {
    std::lock_guard lock(mutex_);
    // A reference to the local task is enough, because done.get() keeps this frame alive until the
    // task has run. Called from the worker itself, that wait would never end.
    queue_.emplace_back([&task] { task(); });
  }
  ready_.notify_one();
  done.get();  // rethrows what `work` threw
}

void MainThread::loop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (queue_.empty()) {
      return;
    }
    auto work = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    work();
    lock.lock();
  }
}

}  // namespace zorvik::testhost
